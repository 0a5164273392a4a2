/*
 * Checks the SHA-256 code against fixed digests and then against OpenSSL for inputs of 0 to 200
 * bytes. Both sides are compared as lowercase hex, so a mismatch prints readably.
 */
#include "engine/platform/sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

// The high half of a byte comes first: 0x1f gives digits 1 and 15, so "1f".
std::string Hex(const unsigned char* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
  return text;
}

std::string OurDigest(const std::string& input) {
  auto digest = engine::Sha256(input);
  return Hex(digest.data(), digest.size());
}

TEST(Sha256Test, PublishedDigests) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // The 56-byte input leaves too little room for the 9 bytes of padding and length, so it takes
  // two blocks. The million bytes fill exactly 15625 blocks, and the padding gets one of its own.
  for (const Case& c : {
           Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
           Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
           Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
           Case{std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
       })
    EXPECT_EQ(OurDigest(c.input), c.digest) << c.input.size() << " bytes";
}

// Every length around the block edges (55, 56 and 64 bytes), where the padding takes one last
// block or two, gives the same digest as OpenSSL: the device id stays what it was.
TEST(Sha256Test, SameAsOpenSslAtEveryLengthAroundTheBlockEdges) {
  for (size_t length = 0; length <= 200; ++length) {
    std::string input;
    // Bytes vary with position and length, so swapped or dropped ones change the digest.
    for (size_t i = 0; i < length; ++i) input += static_cast<char>(i * 37 + length);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    ASSERT_EQ(EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha256(), nullptr), 1);
    EXPECT_EQ(OurDigest(input), Hex(digest, size)) << length << " bytes";
  }
}

}  // namespace
