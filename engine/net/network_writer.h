#pragma once
// Builds the bytes of one network message.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Little-endian fixed-size values, LEB128 variable-length unsigned integers (7 bits a byte, the
/// high bit set on every byte but the last), floats as IEEE 754 single precision.
class NetworkWriter {
 public:
  void WriteByte(uint8_t v) { bytes.push_back(v); }
  void WriteBool(bool v) { bytes.push_back(v ? 1 : 0); }
  void WriteUInt16(uint16_t v);
  void WriteUInt32(uint32_t v);
  void WriteVarUInt(uint64_t v);
  void WriteFloat(float v);
  void WriteVector2(Vector2 v);
  void WriteVector3(Vector3 v);
  void WriteQuaternion(const Quaternion& q);
  /// Varint length, then the UTF-8 bytes.
  void WriteString(std::string_view s);
  void WriteBytes(const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }
  void WriteBytes(const std::vector<uint8_t>& data) { WriteBytes(data.data(), data.size()); }

  const std::vector<uint8_t>& Bytes() const { return bytes; }
  size_t Size() const { return bytes.size(); }
  void Clear() { bytes.clear(); }

 private:
  std::vector<uint8_t> bytes;
};

}  // namespace engine
