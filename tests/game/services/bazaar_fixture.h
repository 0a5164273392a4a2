#pragma once
// Shared set-up of the store tests: a throwaway store key pair, the simulated store app answering
// without delay, and steps of frames until a task or a log line has arrived.

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/task.h"
#include "sdk/bazaar/bazaar.h"
#include "sdk/bazaar/signature.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {

/// One RSA key pair as the settings hold it: Base64 of SubjectPublicKeyInfo and of PKCS#8 DER.
struct StoreKeys {
  std::string publicKey;
  std::string privateKey;
};

inline std::string Base64(const unsigned char* data, int size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  out.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, size));
  return out;
}

inline StoreKeys GenerateStoreKeys() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  StoreKeys keys;
  unsigned char* der = nullptr;
  int n = i2d_PUBKEY(key, &der);
  keys.publicKey = Base64(der, n);
  OPENSSL_free(der);
  der = nullptr;
  n = i2d_PrivateKey(key, &der);
  keys.privateKey = Base64(der, n);
  OPENSSL_free(der);
  EVP_PKEY_free(key);
  return keys;
}

/// The store's own keys, and a second pair that forges its signatures. Made once per run.
inline const StoreKeys& StoreKeyPair() {
  static const StoreKeys keys = GenerateStoreKeys();
  return keys;
}
inline const StoreKeys& ForgerKeyPair() {
  static const StoreKeys keys = GenerateStoreKeys();
  return keys;
}

/// The store's data of a purchase for the tests' package ("package_id"), as the store writes it.
inline nlohmann::json PurchaseData(const std::string& token, const std::string& productId) {
  return {{"orderId", "BZR." + token},           {"purchaseToken", token},  {"developerPayload", ""},
          {"packageName", "com.trapstage.test"}, {"productId", productId}, {"purchaseState", 0},
          {"purchaseTime", 1700000000000}};
}

class BazaarTest : public ServicesTest {
 protected:
  explicit BazaarTest(HarnessOptions options = StoreOnDisk()) : ServicesTest(std::move(options)) {
    Set("bazaar.store_key", StoreKeyPair().publicKey);
    Set("bazaar.store_private_key", StoreKeyPair().privateKey);
    Set("bazaar.delay", 0);
    Set("bazaar.sheet_seconds", 0);
    Set("package_id", "com.trapstage.test");
  }

  /// Steps frames, delivering what other threads hand over, until `done` holds.
  void StepUntilDone(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) h.Step();
    ASSERT_TRUE(done()) << "the store did not answer";
  }
  template <class T>
  decltype(auto) Await(const engine::Task<T>& task) {
    StepUntilDone([&] { return task.IsCompleted(); });
    return task.Result();
  }
  void AwaitLog(const std::string& line) {
    StepUntilDone([&] { return h.Log().Has(engine::LogLevel::Info, line) || h.Log().Has(engine::LogLevel::Error, line); });
  }

  /// Product ids the store's ledger lists as owned, in order, read from its file.
  static std::vector<std::string> Owned() {
    std::vector<std::string> ids;
    std::ifstream in(sdk::bazaar::StoreApp::LedgerPath());
    if (!in) return ids;
    nlohmann::json ledger = nlohmann::json::parse(in);
    for (const auto& p : ledger.at("purchases"))
      ids.push_back(nlohmann::json::parse(p.at("originalJson").get<std::string>()).at("productId"));
    return ids;
  }

  /// Writes the store's ledger as owning `purchases` (the store's purchase data), each signed
  /// with the store's key.
  static void PlantOwned(const std::vector<nlohmann::json>& purchases) {
    nlohmann::json ledger = {{"orders", purchases.size()}, {"purchases", nlohmann::json::array()}};
    for (const auto& data : purchases)
      ledger["purchases"].push_back({{"originalJson", data.dump()},
                                     {"signature", sdk::bazaar::Sign(StoreKeyPair().privateKey, data.dump())}});
    std::filesystem::create_directories(std::filesystem::path(sdk::bazaar::StoreApp::LedgerPath()).parent_path());
    std::ofstream(sdk::bazaar::StoreApp::LedgerPath()) << ledger.dump();
  }
  /// Pays for `productId` through a billing client of its own, leaving it owned (signed with
  /// whatever key the store holds now).
  void BuyAndKeep(const std::string& productId) {
    sdk::bazaar::Payment payment({sdk::bazaar::SecurityCheck::Enable(StoreKeyPair().publicKey)});
    ASSERT_EQ(Await(payment.Connect())->status, sdk::bazaar::Status::Ok);
    size_t before = Owned().size();
    Await(payment.Purchase(productId));
    ASSERT_EQ(Owned().size(), before + 1) << "the store recorded the purchase";
  }
};

}  // namespace game::test
