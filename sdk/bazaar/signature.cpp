/*
 * Checks and makes SHA-256 signatures over purchase data through libcrypto, which is bound at run
 * time. Library loads it on first use and throws if that failed. Keys and signatures arrive as
 * Base64, are decoded to bytes and then handed to the bound functions. The checking functions turn
 * a failure into false, while Sign throws.
 */
#include "sdk/bazaar/signature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/shared_library.h"
#include "sdk/bazaar/rsa_key_shape.h"

namespace sdk::bazaar {
namespace {

// libcrypto, loaded at the first key or signature: a run that buys nothing never maps it.
struct Crypto {
  // decltype takes each signature from the OpenSSL headers without calling the function, so a
  // pointer cannot drift from its declaration.
  decltype(&EVP_DecodeBlock) decodeBlock = nullptr;
  decltype(&EVP_EncodeBlock) encodeBlock = nullptr;
  decltype(&d2i_PUBKEY) readPublicKey = nullptr;
  decltype(&d2i_AutoPrivateKey) readPrivateKey = nullptr;
  decltype(&EVP_PKEY_free) freeKey = nullptr;
  decltype(&EVP_MD_CTX_new) newContext = nullptr;
  decltype(&EVP_MD_CTX_free) freeContext = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
  decltype(&EVP_DigestVerify) verify = nullptr;
  decltype(&EVP_DigestSignInit) signInit = nullptr;
  decltype(&EVP_DigestSign) sign = nullptr;
  std::string failure;
};

// The bound library; throws std::runtime_error saying what is missing (reported once in the log).
const Crypto& Library() {
  // Initialised once even when several threads arrive together; the outcome, good or bad, is kept
  // for the rest of the run.
  static const Crypto crypto = [] {
    // Static because the pointers stored in c lead into this library and are used long after the
    // lambda returns.
    static engine::SharedLibrary library("libcrypto.so.3");
    Crypto c;
    library.Bind(c.decodeBlock, "EVP_DecodeBlock");
    library.Bind(c.encodeBlock, "EVP_EncodeBlock");
    library.Bind(c.readPublicKey, "d2i_PUBKEY");
    library.Bind(c.readPrivateKey, "d2i_AutoPrivateKey");
    library.Bind(c.freeKey, "EVP_PKEY_free");
    library.Bind(c.newContext, "EVP_MD_CTX_new");
    library.Bind(c.freeContext, "EVP_MD_CTX_free");
    library.Bind(c.sha256, "EVP_sha256");
    library.Bind(c.verifyInit, "EVP_DigestVerifyInit");
    library.Bind(c.verify, "EVP_DigestVerify");
    library.Bind(c.signInit, "EVP_DigestSignInit");
    library.Bind(c.sign, "EVP_DigestSign");
    c.failure = library.failure();
    if (!c.failure.empty()) engine::Log::Error("Purchases cannot be checked: " + c.failure);
    return c;
  }();
  // Thrown outside the initialiser on purpose: an exception inside it would leave the static
  // unset, and each call would load and log again.
  if (!crypto.failure.empty()) throw std::runtime_error("purchases cannot be checked: " + crypto.failure);
  return crypto;
}

struct KeyFree {
  // Library does not throw here: a non-null key exists only after it has succeeded, and unique_ptr
  // skips the deleter for null.
  void operator()(EVP_PKEY* key) const { Library().freeKey(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { Library().freeContext(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, ContextFree>;

std::optional<std::vector<unsigned char>> DecodeBase64(const std::string& text) {
  // EVP_DecodeBlock works on groups of four, and the padding count reads the last two characters.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  int n = Library().decodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  size_t padding = (text.end()[-1] == '=') + (text.end()[-2] == '=');
  // "AQ==" decodes to 3 bytes with a padding of 2, leaving 1.
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::string EncodeBase64(const unsigned char* data, size_t size) {
  // Four characters for each started group of three bytes: 256 bytes give 4 * 86 = 344.
  // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
  std::string out(4 * ((size + 2) / 3), '\0');
  int n = Library().encodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  return out;
}

Key ReadPublicKey(const std::string& base64PublicKey) {
  auto der = DecodeBase64(base64PublicKey);
  if (!der) return nullptr;
  // d2i_PUBKEY advances the pointer it is given, so it gets a copy; the result is null when the
  // bytes are no key.
  const unsigned char* p = der->data();
  return Key(Library().readPublicKey(nullptr, &p, static_cast<long>(der->size())));
}

}  // namespace

bool IsPublicKey(const std::string& base64PublicKey) try {
  // The common case, answered without loading libcrypto at the start of every game.
  if (IsPlainlyRsaPublicKey(base64PublicKey)) return true;
  return ReadPublicKey(base64PublicKey) != nullptr;
} catch (const std::runtime_error&) {
  return false;
}

// A missing library, bad Base64, an unreadable key and a wrong signature all give false; for a
// missing library, the log entry made by Library tells the difference.
bool VerifySignature(const std::string& base64PublicKey, const std::string& data, const std::string& base64Signature) try {
  auto signature = DecodeBase64(base64Signature);
  if (!signature) return false;
  Key key = ReadPublicKey(base64PublicKey);
  if (!key) return false;
  const Crypto& crypto = Library();
  DigestContext ctx(crypto.newContext());
  if (!ctx || crypto.verifyInit(ctx.get(), nullptr, crypto.sha256(), nullptr, key.get()) != 1) return false;
  // Compared with 1 because a mismatch returns 0 and other errors may return negative values,
  // which would count as true.
  return crypto.verify(ctx.get(), signature->data(), signature->size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
} catch (const std::runtime_error&) {
  return false;
}

// Signs the bytes of data as they stand, so the verifier must be given the identical text;
// reformatting the JSON would break the signature.
std::string Sign(const std::string& base64PrivateKey, const std::string& data) {
  auto der = DecodeBase64(base64PrivateKey);
  if (!der) throw std::runtime_error("the store's signing key is not Base64");
  const unsigned char* p = der->data();
  const Crypto& crypto = Library();
  Key key(crypto.readPrivateKey(nullptr, &p, static_cast<long>(der->size())));
  if (!key) throw std::runtime_error("the store's signing key is not a private key in DER form");
  DigestContext ctx(crypto.newContext());
  size_t size = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // The first sign call has no buffer and only asks for the largest size the signature may need.
  if (!ctx || crypto.signInit(ctx.get(), nullptr, crypto.sha256(), nullptr, key.get()) != 1 ||
      crypto.sign(ctx.get(), nullptr, &size, bytes, data.size()) != 1)
    throw std::runtime_error("signing the purchase data failed");
  std::vector<unsigned char> signature(size);
  if (crypto.sign(ctx.get(), signature.data(), &size, bytes, data.size()) != 1)
    throw std::runtime_error("signing the purchase data failed");
  // The second call set size to the length actually written, which may be less than the buffer, so
  // size is encoded and not signature.size().
  return EncodeBase64(signature.data(), size);
}

}  // namespace sdk::bazaar
