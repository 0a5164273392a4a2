#pragma once
// The Bazaar store's in-app billing client as the game sees it, with a simulated store app
// behind it. The store app keeps its ledger of owned purchases in the data directory
// (bazaar_store.json), signs each purchase's data with its private key, and answers every
// operation on its own thread; the billing client checks each signature with the store key and
// completes its tasks on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"

namespace sdk::bazaar {

/// Status codes of a result record; only Ok is success.
struct Status {
  static constexpr int Ok = 0;
  static constexpr int UserCancelled = 1;
  static constexpr int Failed = 2;
  static constexpr int Disconnected = 3;
  static constexpr int StoreNotFound = 4;
  static constexpr int NotLoggedIn = 5;
  static constexpr int SecurityCheckFailed = 6;
};

/// One purchase, as the store's signed JSON describes it.
struct PurchaseInfo {
  std::string orderId;
  std::string purchaseToken;
  std::string payload;
  std::string packageName;
  std::string productId;
  /// The store's JSON text of the purchase, and its signature (Base64) made with the store's key.
  std::string originalJson;
  std::string dataSignature;
  int purchaseState = 0;
  long long purchaseTime = 0;  // milliseconds since 1970 (UTC)
};

/// What every operation completes with. `data`: connect and consume a truth value; owned
/// purchases the list; purchase the new purchase (null when there is none).
template <class T>
struct Result {
  int status = Status::Ok;
  std::string message;
  std::string stackTrace;
  T data{};
};

template <class T>
using ResultRef = std::shared_ptr<const Result<T>>;
using PurchaseList = std::shared_ptr<const std::vector<PurchaseInfo>>;
using PurchaseRef = std::shared_ptr<const PurchaseInfo>;

enum class ProductType { All, InApp, Subscription };

/// The signature check: purchase data counts only when its signature verifies with `rsaPublicKey`
/// (one line of Base64 holding the key in DER form).
class SecurityCheck {
 public:
  static SecurityCheck Enable(std::string rsaPublicKey);
  const std::string& PublicKey() const { return key; }
  /// False when the key is no RSA public key: every signature check then fails.
  bool HasUsableKey() const;

 private:
  std::string key;
};

struct PaymentConfiguration {
  SecurityCheck securityCheck;
};

/// A billing client. Start operations on the main thread; each task completes there. Results whose
/// purchase data fails the signature check are not successful (status SecurityCheckFailed, no data);
/// in the owned-purchases list such records are left out.
class Payment : public std::enable_shared_from_this<Payment> {
 public:
  explicit Payment(PaymentConfiguration configuration);

  /// Connects to the store app: status Ok, StoreNotFound or Disconnected.
  engine::Task<ResultRef<bool>> Connect();
  /// The purchases the store lists as owned and not consumed.
  engine::Task<ResultRef<PurchaseList>> GetPurchases(ProductType type = ProductType::All);
  /// Runs the purchase flow (the purchase sheet) for `productId`.
  engine::Task<ResultRef<PurchaseRef>> Purchase(const std::string& productId, ProductType type = ProductType::InApp,
                                                const std::string& payload = "");
  /// Consumes the purchase with this token at the store.
  engine::Task<ResultRef<bool>> Consume(const std::string& purchaseToken);
  /// Closes the connection; later operations report Disconnected.
  void Disconnect();

  bool IsConnected() const;

  /// What the store thread's work shares with the client: the key and the connection flag.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared;
};

/// The simulated store app. Settings, read at each operation:
///   "bazaar.installed" (default true): false, connecting reports StoreNotFound;
///   "bazaar.signed_in" (default true): false, purchases and the owned list report NotLoggedIn;
///   "bazaar.connection_lost" (default false): every operation reports Disconnected;
///   "bazaar.consume_fails_for" (default ""): consuming a purchase of this product id fails;
///   "bazaar.delay" (seconds, default 0.2): the store's answer time for each operation;
///   "bazaar.consume_delay" (seconds, default 0): added to a consume's answer time;
///   "bazaar.consume_answer_delay" (seconds, default 0): from the store consuming a purchase
///     to its answer reaching the game;
///   "bazaar.sheet_seconds" (default 1) and "bazaar.headless_outcome" ("pay" or "cancel"):
///     headless runs set "headless", and the purchase sheet then answers by itself;
///   "bazaar.store_private_key" (secret): the store's signing key, Base64 of PKCS#8 DER;
///   "package_id": the package name written into purchases;
///   "data_dir": where the ledger lives (else the store's default directory).
struct StoreApp {
  /// Where the ledger lives.
  static std::string LedgerPath();
  /// True while a purchase sheet is on screen.
  static bool IsSheetShowing();
  /// Answers the sheet on screen as its pay or cancel button would; false without one.
  static bool AnswerSheet(bool pay);
  /// Blocks until the store thread has nothing queued or running, or the timeout passes (tests).
  static bool WaitIdle(int timeoutMilliseconds);
  /// Stops the store thread, dropping queued work (between tests, and at exit).
  static void Reset();
};

}  // namespace sdk::bazaar
