/*
 * Appends values to a growing byte buffer, the compound types being built from the integer and
 * float writers. No type tags are written, so a reader must ask for the same types in the same
 * order.
 */
#include "engine/net/network_writer.h"

#include <bit>
#include <cstring>

namespace engine {

void NetworkWriter::WriteUInt16(uint16_t v) {
  bytes.push_back(static_cast<uint8_t>(v));
  bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void NetworkWriter::WriteUInt32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void NetworkWriter::WriteVarUInt(uint64_t v) {
  // 300 becomes 0xAC 0x02: the low seven bits with the high bit set, then the remaining 2.
  while (v >= 0x80) {
    bytes.push_back(static_cast<uint8_t>(v) | 0x80);
    v >>= 7;
  }
  bytes.push_back(static_cast<uint8_t>(v));
}

void NetworkWriter::WriteFloat(float v) { WriteUInt32(std::bit_cast<uint32_t>(v)); }

void NetworkWriter::WriteVector2(Vector2 v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
}

void NetworkWriter::WriteVector3(Vector3 v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

void NetworkWriter::WriteQuaternion(const Quaternion& q) {
  WriteFloat(q.x);
  WriteFloat(q.y);
  WriteFloat(q.z);
  WriteFloat(q.w);
}

void NetworkWriter::WriteString(std::string_view s) {
  // The length counts bytes, not characters.
  WriteVarUInt(s.size());
  WriteBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace engine
