#include "sdk/bazaar/signature.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sdk::bazaar {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::optional<std::vector<unsigned char>> DecodeBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  size_t padding = (text.end()[-1] == '=') + (text.end()[-2] == '=');
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::string EncodeBase64(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  return out;
}

Key ReadPublicKey(const std::string& base64PublicKey) {
  auto der = DecodeBase64(base64PublicKey);
  if (!der) return Key(nullptr, EVP_PKEY_free);
  const unsigned char* p = der->data();
  return Key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size())), EVP_PKEY_free);
}

}  // namespace

bool IsPublicKey(const std::string& base64PublicKey) { return ReadPublicKey(base64PublicKey) != nullptr; }

bool VerifySignature(const std::string& base64PublicKey, const std::string& data, const std::string& base64Signature) {
  auto signature = DecodeBase64(base64Signature);
  if (!signature) return false;
  Key key = ReadPublicKey(base64PublicKey);
  if (!key) return false;
  DigestContext ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::string Sign(const std::string& base64PrivateKey, const std::string& data) {
  auto der = DecodeBase64(base64PrivateKey);
  if (!der) throw std::runtime_error("the store's signing key is not Base64");
  const unsigned char* p = der->data();
  Key key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der->size())), EVP_PKEY_free);
  if (!key) throw std::runtime_error("the store's signing key is not a private key in DER form");
  DigestContext ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t size = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, bytes, data.size()) != 1)
    throw std::runtime_error("signing the purchase data failed");
  std::vector<unsigned char> signature(size);
  if (EVP_DigestSign(ctx.get(), signature.data(), &size, bytes, data.size()) != 1)
    throw std::runtime_error("signing the purchase data failed");
  return EncodeBase64(signature.data(), size);
}

}  // namespace sdk::bazaar
