/*
 * Recognises an ordinary RSA public key by its bytes alone. The text is decoded from Base64, then
 * a small reader walks the nested DER elements, each Take returning an element's contents and
 * moving past it. At each level the reader must end up empty, so extra bytes lead to false.
 */
#include "sdk/bazaar/rsa_key_shape.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace sdk::bazaar {
namespace {

// Strict Base64: the 64 letters in groups of four, '=' only as the last one or two.
std::optional<std::vector<uint8_t>> StrictBase64(const std::string& text) {
  // Also guarantees the last two characters exist for the padding count below.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // "AQ==" counts 2 and "AQI=" counts 1. An '=' further forward stays in the loop's range and is
  // rejected as a non-letter.
  size_t padding = (text.end()[-1] == '=') + (text.end()[-1] == '=' && text.end()[-2] == '=');
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    int v = value(text[i]);
    if (v < 0) return std::nullopt;
    bits = bits << 6 | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.insert(out.end(), {uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)});
      bits = 0;
      count = 0;
    }
  }
  // Three letters left over hold 18 bits, of which the low 2 are dropped; two letters hold 12, of
  // which the low 4 are dropped. "AQ==" leaves the value 16, giving the single byte 1.
  if (padding == 1) out.insert(out.end(), {uint8_t(bits >> 10), uint8_t(bits >> 2)});
  if (padding == 2) out.push_back(uint8_t(bits >> 4));
  return out;
}

// A reader of DER that takes only the shortest length forms.
struct Der {
  const uint8_t* at;
  const uint8_t* end;

  // The contents of the next element if it has `tag`; advances past it.
  std::optional<Der> Take(uint8_t tag) {
    if (end - at < 2 || at[0] != tag) return std::nullopt;
    size_t length = at[1];
    const uint8_t* body = at + 2;
    if (length >= 0x80) {
      size_t bytes = length - 0x80;
      // The room is checked before body[0] is read. Bytes 82 01 22 mean a two-byte length of 290;
      // a leading zero byte is refused as not shortest.
      if (bytes == 0 || bytes > 2 || static_cast<size_t>(end - body) < bytes || body[0] == 0) return std::nullopt;
      length = 0;
      for (size_t i = 0; i < bytes; ++i) length = length << 8 | body[i];
      body += bytes;
      // 81 7f is refused because 127 fits the one-byte form.
      if (length < 0x80) return std::nullopt;
    }
    // Compares sizes before moving the pointer, so it cannot pass the end; at changes only on
    // success.
    if (static_cast<size_t>(end - body) < length) return std::nullopt;
    at = body + length;
    return Der{body, body + length};
  }
  bool Empty() const { return at == end; }
};

// The significant bytes of a positive INTEGER in its shortest form; none for anything else.
std::optional<Der> PositiveInteger(Der& in) {
  auto value = in.Take(0x02);
  // A set top bit marks a negative number.
  if (!value || value->Empty() || value->at[0] & 0x80) return std::nullopt;
  if (value->at[0] == 0) {
    // A leading zero is allowed only where the next byte would otherwise look negative: 00 ff
    // yields ff, while 00 7f and a lone 00 are refused.
    if (value->end - value->at < 2 || !(value->at[1] & 0x80)) return std::nullopt;
    ++value->at;
  }
  return value;
}

}  // namespace

bool IsPlainlyRsaPublicKey(const std::string& base64PublicKey) {
  static constexpr uint8_t kRsaEncryption[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};
  auto der = StrictBase64(base64PublicKey);
  if (!der) return false;
  // Der only points into the decoded bytes, so der must stay alive for the rest of the function.
  Der file{der->data(), der->data() + der->size()};
  auto info = file.Take(0x30);
  if (!info || !file.Empty()) return false;
  auto algorithm = info->Take(0x30);
  if (!algorithm) return false;
  auto oid = algorithm->Take(0x06);
  auto parameters = algorithm->Take(0x05);
  if (!oid || static_cast<size_t>(oid->end - oid->at) != sizeof kRsaEncryption ||
      std::memcmp(oid->at, kRsaEncryption, sizeof kRsaEncryption) != 0 || !parameters || !parameters->Empty() ||
      !algorithm->Empty())
    return false;
  auto bits = info->Take(0x03);
  // The first byte of a BIT STRING counts its unused bits; a key fills whole bytes, so it must be
  // 0.
  if (!bits || !info->Empty() || bits->Empty() || bits->at[0] != 0) return false;
  ++bits->at;
  auto key = bits->Take(0x30);
  if (!key || !bits->Empty()) return false;
  auto modulus = PositiveInteger(*key);
  auto exponent = PositiveInteger(*key);
  if (!modulus || !exponent || !key->Empty()) return false;
  size_t modulusBytes = static_cast<size_t>(modulus->end - modulus->at);
  size_t exponentBytes = static_cast<size_t>(exponent->end - exponent->at);
  if (modulusBytes < 128 || modulusBytes > 2048 || exponentBytes > 8) return false;
  bool odd = exponent->end[-1] & 1;
  // The first byte is not zero here, so two or more bytes already mean at least 256. The exponent
  // 01 00 01 passes; a lone 01 does not.
  bool atLeastThree = exponentBytes > 1 || exponent->at[0] >= 3;
  return odd && atLeastThree;
}

}  // namespace sdk::bazaar
