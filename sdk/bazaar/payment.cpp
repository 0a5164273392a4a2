// The billing client: hands each operation to the store app's thread, checks the signature of
// every purchase the store returns, and completes its task on the main thread.

#include <atomic>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "sdk/bazaar/bazaar.h"
#include "sdk/bazaar/signature.h"
#include "sdk/bazaar/store_app.h"

namespace sdk::bazaar {

// Takes any text without testing it; HasUsableKey does the test, and with a bad key Verified
// rejects the purchases it is given.
SecurityCheck SecurityCheck::Enable(std::string rsaPublicKey) {
  SecurityCheck check;
  check.key = std::move(rsaPublicKey);
  return check;
}

bool SecurityCheck::HasUsableKey() const { return IsPublicKey(key); }

// Held by shared_ptr and captured by the queued work, so an operation can finish after its Payment
// is gone. The key is written in the constructor, before any work is submitted, and needs no lock;
// the flag changes on both the caller's and the store's thread and is therefore atomic.
struct Payment::Shared {
  std::string publicKey;
  std::atomic<bool> connected = false;
};

namespace {

const engine::Settings& Config() { return engine::Settings::Current(); }

double Delay() { return Config().GetDouble("bazaar.delay", 0.2); }

template <class T>
ResultRef<T> Fail(int status, std::string message) {
  // data keeps its initial value: false for a truth value, null for a list or a purchase.
  auto r = std::make_shared<Result<T>>();
  r->status = status;
  r->message = std::move(message);
  return r;
}

template <class T>
ResultRef<T> Succeed(T data) {
  auto r = std::make_shared<Result<T>>();
  r->data = std::move(data);
  return r;
}

/// The status that stops an operation before the store acts, or Ok.
int Blocker(const Payment::Shared& shared, bool needsAccount) {
  // Tested before the account, so a client that is neither connected nor signed in reports
  // Disconnected. The operations call this inside their queued work, so a Disconnect made while
  // they wait still stops them.
  if (Config().GetBool("bazaar.connection_lost", false) || !shared.connected) return Status::Disconnected;
  // Consume passes false for needsAccount and so goes through while signed out.
  if (needsAccount && !Config().GetBool("bazaar.signed_in", true)) return Status::NotLoggedIn;
  return Status::Ok;
}

std::string MessageOf(int status) {
  switch (status) {
    case Status::Disconnected: return "The connection to the Bazaar app was lost";
    case Status::NotLoggedIn: return "Sign in to Bazaar to continue";
    case Status::StoreNotFound: return "Bazaar is not installed";
    default: return "Failed";
  }
}

/// The purchase the signed JSON describes, when the signature verifies with the store key.
PurchaseRef Verified(const std::string& publicKey, const store::SignedPurchase& signedPurchase) {
  // The signature covers the exact text, so it is checked on originalJson as received and before
  // anything is parsed from it.
  if (!VerifySignature(publicKey, signedPurchase.originalJson, signedPurchase.signature)) return nullptr;
  // With exceptions turned off, malformed text gives a discarded value, which the is_object test
  // rejects.
  nlohmann::json j = nlohmann::json::parse(signedPurchase.originalJson, nullptr, false);
  if (!j.is_object()) return nullptr;
  auto p = std::make_shared<PurchaseInfo>();
  // A missing field or one of the wrong type throws and gives null, the same answer as a bad
  // signature; callers cannot tell the two apart.
  try {
    p->orderId = j.at("orderId").get<std::string>();
    p->purchaseToken = j.at("purchaseToken").get<std::string>();
    p->payload = j.at("developerPayload").get<std::string>();
    p->packageName = j.at("packageName").get<std::string>();
    p->productId = j.at("productId").get<std::string>();
    p->purchaseState = j.at("purchaseState").get<int>();
    p->purchaseTime = j.at("purchaseTime").get<long long>();
  } catch (const nlohmann::json::exception&) {
    return nullptr;
  }
  p->originalJson = signedPurchase.originalJson;
  p->dataSignature = signedPurchase.signature;
  return p;
}

}  // namespace

Payment::Payment(PaymentConfiguration configuration) : shared(std::make_shared<Shared>()) {
  shared->publicKey = configuration.securityCheck.PublicKey();
}

bool Payment::IsConnected() const { return shared->connected; }

// Does not cancel queued work. The flag is read when an operation's work starts, so a purchase
// whose sheet is already open carries on.
void Payment::Disconnect() { shared->connected = false; }

engine::Task<ResultRef<bool>> Payment::Connect() {
  engine::TaskCompletionSource<ResultRef<bool>> done;
  store::Submit(Delay(), [done, s = shared]() mutable {
    if (!Config().GetBool("bazaar.installed", true)) return done.SetResult(Fail<bool>(Status::StoreNotFound, MessageOf(Status::StoreNotFound)));
    if (Config().GetBool("bazaar.connection_lost", false)) return done.SetResult(Fail<bool>(Status::Disconnected, MessageOf(Status::Disconnected)));
    // Set before the result is delivered, so whoever receives Ok can start the next operation at
    // once.
    s->connected = true;
    done.SetResult(Succeed(true));
  });
  return done.GetTask();
}

engine::Task<ResultRef<PurchaseList>> Payment::GetPurchases(ProductType) {
  engine::TaskCompletionSource<ResultRef<PurchaseList>> done;
  store::Submit(Delay(), [done, s = shared]() mutable {
    if (int status = Blocker(*s, true)) return done.SetResult(Fail<PurchaseList>(status, MessageOf(status)));
    auto list = std::make_shared<std::vector<PurchaseInfo>>();
    // One record that fails verification is only left out, but an exception while reading the
    // ledger fails the whole request.
    try {
      for (const auto& owned : store::Owned()) {
        if (PurchaseRef p = Verified(s->publicKey, owned)) {
          list->push_back(*p);
        } else {
          engine::Log::Warning("[bazaar] an owned purchase failed the signature check and is left out");
        }
      }
    } catch (const std::exception& e) {
      return done.SetResult(Fail<PurchaseList>(Status::Failed, e.what()));
    }
    done.SetResult(Succeed<PurchaseList>(std::move(list)));
  });
  return done.GetTask();
}

// Passes through three stages: the store thread checks for blockers, the main thread shows the
// sheet, and the answer goes back to the store thread, which buys. The answer time applies twice:
// at 0.2 seconds, the sheet is requested after 0.2 and the purchase made 0.2 after the player
// answers.
engine::Task<ResultRef<PurchaseRef>> Payment::Purchase(const std::string& productId, ProductType, const std::string& payload) {
  engine::TaskCompletionSource<ResultRef<PurchaseRef>> done;
  store::Submit(Delay(), [done, s = shared, productId, payload]() mutable {
    if (int status = Blocker(*s, true)) return done.SetResult(Fail<PurchaseRef>(status, MessageOf(status)));
    // The sheet is made of engine objects, which belong to the main thread, while this work runs
    // on the store's.
    store::OnMainThread([done, s, productId, payload]() mutable {
      store::ShowSheet(productId, [done, s, productId, payload](bool paid) mutable {
        store::Submit(Delay(), [done, s, productId, payload, paid]() mutable {
          // Decided before Buy is called, so cancelling creates no purchase.
          if (!paid) return done.SetResult(Fail<PurchaseRef>(Status::UserCancelled, "Purchase cancelled"));
          try {
            // Verification follows the buying: SecurityCheckFailed means the store returned a
            // purchase whose data was rejected, not that nothing was bought.
            PurchaseRef p = Verified(s->publicKey, store::Buy(productId, payload));
            if (!p) return done.SetResult(Fail<PurchaseRef>(Status::SecurityCheckFailed, "The purchase data failed the signature check"));
            done.SetResult(Succeed(std::move(p)));
          } catch (const std::exception& e) {
            done.SetResult(Fail<PurchaseRef>(Status::Failed, e.what()));
          }
        });
      });
    });
  });
  return done.GetTask();
}

engine::Task<ResultRef<bool>> Payment::Consume(const std::string& purchaseToken) {
  engine::TaskCompletionSource<ResultRef<bool>> done;
  // An answer time of 0.2 with a consume delay of 1.5 runs the work after 1.7 seconds.
  double delay = Delay() + Config().GetDouble("bazaar.consume_delay", 0);
  store::Submit(delay, [done, s = shared, purchaseToken]() mutable {
    if (int status = Blocker(*s, false)) return done.SetResult(Fail<bool>(status, MessageOf(status)));
    std::string failsFor = Config().GetString("bazaar.consume_fails_for");
    try {
      // The setting names a product but the caller passes a token, so the owned purchases are
      // searched for the product behind that token. This must come before store::Consume, so that
      // a simulated failure leaves the purchase owned.
      for (const auto& owned : store::Owned()) {
        PurchaseRef p = Verified(s->publicKey, owned);
        if (p && p->purchaseToken == purchaseToken && !failsFor.empty() && p->productId == failsFor)
          return done.SetResult(Fail<bool>(Status::Failed, "The store could not consume this purchase"));
      }
      if (!store::Consume(purchaseToken)) return done.SetResult(Fail<bool>(Status::Failed, "No owned purchase has this token"));
    } catch (const std::exception& e) {
      return done.SetResult(Fail<bool>(Status::Failed, e.what()));
    }
    double answerDelay = Config().GetDouble("bazaar.consume_answer_delay", 0);
    if (answerDelay <= 0) return done.SetResult(Succeed(true));
    // The purchase is already consumed here and only the answer is held back. With an answer time
    // of 0.2 and an answer delay of 3, the store consumes at 0.2 seconds and the game hears at
    // 3.2.
    store::Submit(answerDelay, [done]() mutable { done.SetResult(Succeed(true)); });
  });
  return done.GetTask();
}

}  // namespace sdk::bazaar
