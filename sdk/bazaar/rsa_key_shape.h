#pragma once
// A quick look at a store key before any cryptography library is loaded.

#include <string>

namespace sdk::bazaar {

/// True when `base64PublicKey` is plainly an RSA public key: strict Base64 of the DER form of a
/// SubjectPublicKeyInfo for rsaEncryption whose modulus has 1024 to 16384 bits and whose
/// exponent is odd, at least 3 and at most 64 bits, with nothing after it. Every such key is a
/// public key to the cryptography library too; false says only "ask the library".
bool IsPlainlyRsaPublicKey(const std::string& base64PublicKey);

}  // namespace sdk::bazaar
