#pragma once
// RSA signatures over purchase data (SHA-256), with keys as one line of Base64 DER.

#include <string>

namespace sdk::bazaar {

/// True when `base64Signature` is a valid signature of `data` by the key `base64PublicKey`
/// (SubjectPublicKeyInfo DER). A malformed key or signature is simply not valid.
bool VerifySignature(const std::string& base64PublicKey, const std::string& data, const std::string& base64Signature);

/// True when `base64PublicKey` holds a public key (SubjectPublicKeyInfo DER in Base64).
bool IsPublicKey(const std::string& base64PublicKey);

/// The Base64 signature of `data` by `base64PrivateKey` (PKCS#8 DER). Throws std::runtime_error
/// for a key that cannot be read; the message never holds the key.
std::string Sign(const std::string& base64PrivateKey, const std::string& data);

}  // namespace sdk::bazaar
