/*
 * Decodes little-endian message bytes by moving one position forward through a span. Reads go
 * through Need, directly or by way of the smaller reads, so a short message throws before memory
 * beyond it is touched. Values are checked as they are decoded, and callers finish with ExpectEnd
 * to refuse leftover bytes.
 */
#include "engine/net/network_reader.h"

#include <bit>
#include <cmath>

namespace engine {

// Compares with what is left instead of adding n to the position, a sum that could wrap for a huge
// n.
void NetworkReader::Need(size_t n) const {
  if (n > Remaining()) throw NetworkFormatError("truncated message");
}

uint8_t NetworkReader::ReadByte() {
  Need(1);
  return data[position++];
}

bool NetworkReader::ReadBool() {
  uint8_t b = ReadByte();
  if (b > 1) throw NetworkFormatError("bool byte " + std::to_string(b));
  return b == 1;
}

uint16_t NetworkReader::ReadUInt16() {
  Need(2);
  // Low byte first: the bytes 0x34 0x12 give 0x1234.
  uint16_t v = static_cast<uint16_t>(data[position] | (data[position + 1] << 8));
  position += 2;
  return v;
}

uint32_t NetworkReader::ReadUInt32() {
  Need(4);
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[position + i]) << (8 * i);
  position += 4;
  return v;
}

// Seven bits per byte, lowest group first, with the top bit set while more follow. 0xAC 0x02 gives
// 44 + (2 << 7) = 300.
uint64_t NetworkReader::ReadVarUInt() {
  uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    uint8_t b = ReadByte();
    uint64_t bits = b & 0x7f;
    // The tenth byte holds bit 63 only.
    if (i == 9 && bits > 1) throw NetworkFormatError("varint beyond 64 bits");
    value |= bits << (7 * i);
    if (!(b & 0x80)) {
      // A last byte of zero adds nothing, so 0x80 0x00 is refused as a longer form of 0. The
      // single byte 0x00 passes because i is 0.
      if (i > 0 && bits == 0) throw NetworkFormatError("padded varint");
      return value;
    }
  }
  throw NetworkFormatError("varint longer than 10 bytes");
}

uint32_t NetworkReader::ReadVarUInt32() {
  uint64_t v = ReadVarUInt();
  if (v > 0xffffffffu) throw NetworkFormatError("varint beyond 32 bits");
  return static_cast<uint32_t>(v);
}

float NetworkReader::ReadFloat() {
  float v = std::bit_cast<float>(ReadUInt32());
  if (!std::isfinite(v)) throw NetworkFormatError("non-finite float");
  return v;
}

Vector2 NetworkReader::ReadVector2() {
  float x = ReadFloat();
  float y = ReadFloat();
  return {x, y};
}

Vector3 NetworkReader::ReadVector3() {
  float x = ReadFloat();
  float y = ReadFloat();
  float z = ReadFloat();
  return {x, y, z};
}

Vector3 NetworkReader::ReadVector3(float limit) {
  Vector3 v = ReadVector3();
  if (std::fabs(v.x) > limit || std::fabs(v.y) > limit || std::fabs(v.z) > limit)
    throw NetworkFormatError("vector beyond " + std::to_string(limit));
  return v;
}

Quaternion NetworkReader::ReadQuaternion() {
  Quaternion q;
  q.x = ReadFloat();
  q.y = ReadFloat();
  q.z = ReadFloat();
  q.w = ReadFloat();
  // Summed in double, because the square of a large float would overflow a float.
  double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
  if (!(length > 1e-6) || !std::isfinite(length)) throw NetworkFormatError("zero-length rotation");
  q.x = static_cast<float>(q.x / length);
  q.y = static_cast<float>(q.y / length);
  q.z = static_cast<float>(q.z / length);
  q.w = static_cast<float>(q.w / length);
  return q;
}

std::string NetworkReader::ReadString(size_t maxLength) {
  uint64_t length = ReadVarUInt();
  // The limit is checked first, then ReadSpan checks the bytes left, so a false length never leads
  // to an allocation.
  if (length > maxLength) throw NetworkFormatError("text of " + std::to_string(length) + " bytes");
  auto bytes = ReadSpan(static_cast<size_t>(length));
  return std::string(bytes.begin(), bytes.end());
}

std::span<const uint8_t> NetworkReader::ReadSpan(size_t size) {
  Need(size);
  // A view into the message, valid only as long as the message's bytes are.
  auto out = data.subspan(position, size);
  position += size;
  return out;
}

void NetworkReader::ExpectEnd() const {
  if (Remaining() != 0) throw NetworkFormatError(std::to_string(Remaining()) + " bytes left over");
}

}  // namespace engine
