/*
 * Compares a quick structural check of Base64 public keys with what OpenSSL makes of the same
 * text. Real RSA and EC keys are generated and encoded as DER, then single bytes are changed,
 * added or removed to build keys that are wrong in one known way. For each key the quick check has
 * to give the expected answer and may say yes only where the library does, while IsPublicKey has
 * to agree with the library.
 */
#include "sdk/bazaar/rsa_key_shape.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <string>
#include <vector>

#include "sdk/bazaar/signature.h"

namespace {

std::string Base64(const std::vector<unsigned char>& der) {
  // Three bytes become four characters, rounded up: 294 bytes give 392 characters and 295 give
  // 396. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
  std::string out(4 * ((der.size() + 2) / 3), '\0');
  out.resize(static_cast<size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), der.data(), static_cast<int>(der.size()))));
  return out;
}

// Takes ownership of the key and frees it. i2d_PUBKEY allocates the buffer when handed a null
// pointer, so that is released here as well.
std::vector<unsigned char> PublicKeyDer(EVP_PKEY* key) {
  unsigned char* bytes = nullptr;
  int size = i2d_PUBKEY(key, &bytes);
  std::vector<unsigned char> der(bytes, bytes + size);
  OPENSSL_free(bytes);
  EVP_PKEY_free(key);
  return der;
}

// What the cryptography library itself makes of the key.
bool LibraryReadsKey(const std::string& base64) {
  std::vector<unsigned char> der(base64.size());
  int n = EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
  if (base64.empty() || base64.size() % 4 || n < 0) return false;
  // EVP_DecodeBlock counts padding as data: 396 characters give 297 bytes, and two '=' bring that
  // back to 295. The check above has to come first, because an empty string has no last characters
  // to look at.
  n -= (base64.end()[-1] == '=') + (base64.end()[-2] == '=');
  const unsigned char* p = der.data();
  EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, n);
  EVP_PKEY_free(key);
  // The pointer is only compared with null after the free, never followed.
  return key != nullptr;
}

TEST(RsaKeyShapeTest, TheBuiltInStoreKeyIsPlainlyAnRsaKey) {
  std::ifstream in(std::string(TRAPSTAGE_ASSETS_DIR) + "/settings.json");
  std::string key = nlohmann::json::parse(in).at("bazaar.store_key");
  EXPECT_TRUE(sdk::bazaar::IsPlainlyRsaPublicKey(key));
  EXPECT_TRUE(LibraryReadsKey(key));
}

// The quick look says yes only where the library says yes; where it says no, IsPublicKey still
// gives the library's answer.
TEST(RsaKeyShapeTest, AcceptsOnlyWhatTheLibraryAccepts) {
  std::vector<unsigned char> rsa = PublicKeyDer(EVP_RSA_gen(2048));
  std::vector<unsigned char> ec = PublicKeyDer(EVP_EC_gen("P-256"));
  auto with = [&](size_t at, unsigned char value) {
    std::vector<unsigned char> der = rsa;
    der[at] = value;
    return Base64(der);
  };
  std::vector<unsigned char> trailing = rsa;
  trailing.push_back(0);
  // 30 82 01 22 | 30 0d 06 09 (the OID, its last byte at 16) 05 00 | 03 82 01 0f 00 | 30 82 01 0a |
  // 02 82 01 01, then the modulus's leading zero at 32.
  size_t modulus = 32;
  // These two checks pin the layout that the fixed offsets below rely on; with another key size or
  // encoding the edits would hit the wrong bytes.
  ASSERT_EQ(rsa[modulus - 4], 0x02);
  ASSERT_EQ(rsa[modulus], 0x00);
  struct Case {
    const char* what;
    std::string key;
    bool plainlyRsa;
  };
  // Setting the top bit of the modulus's first byte makes the DER integer negative. The exponent
  // 65537 is 01 00 01, so clearing its last byte gives the even 65536. "MIIB!jAN" has a valid
  // length of 8, so only the '!' can be what rules it out.
  std::vector<Case> cases = {
      {"RSA 2048", Base64(rsa), true},
      {"EC P-256", Base64(ec), false},
      {"trailing byte", Base64(trailing), false},
      {"cut short", Base64(std::vector<unsigned char>(rsa.begin(), rsa.end() - 1)), false},
      {"another algorithm", with(16, 0x02), false},
      {"negative modulus", with(modulus, 0x80), false},
      {"even exponent", with(rsa.size() - 1, 0x00), false},
      {"not Base64", "MIIB!jAN", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    bool plain = sdk::bazaar::IsPlainlyRsaPublicKey(c.key);
    EXPECT_EQ(plain, c.plainlyRsa) << c.what;
    if (plain) {
      EXPECT_TRUE(LibraryReadsKey(c.key)) << c.what;
    }
    // The expected value is the library's own answer, not a column of the table: the EC key is not
    // plainly RSA but is still a public key.
    EXPECT_EQ(sdk::bazaar::IsPublicKey(c.key), LibraryReadsKey(c.key)) << c.what;
  }
}

}  // namespace
