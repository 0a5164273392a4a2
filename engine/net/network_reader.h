#pragma once
// Reads the bytes of one network message that came from another process: every read is checked.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/core/math.h"

namespace engine {

/// A message that breaks the format: truncated, a malformed varint, a non-finite float, a bool
/// that is neither 0 nor 1, a length beyond what is left, or bytes left over. The peer that sent
/// it is disconnected.
class NetworkFormatError : public std::runtime_error {
 public:
  explicit NetworkFormatError(const std::string& what) : std::runtime_error(what) {}
};

/// The counterpart of NetworkWriter. Throws NetworkFormatError instead of reading past the end
/// or accepting a value no writer produces.
class NetworkReader {
 public:
  explicit NetworkReader(std::span<const uint8_t> data) : data(data) {}

  uint8_t ReadByte();
  bool ReadBool();
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  /// At most 10 bytes; the last byte must carry bits (no padded encodings) and the value must
  /// fit 64 bits.
  uint64_t ReadVarUInt();
  /// A varint that must fit 32 bits.
  uint32_t ReadVarUInt32();
  /// Rejects NaN and infinities.
  float ReadFloat();
  Vector2 ReadVector2();
  Vector3 ReadVector3();
  /// Also rejects a component beyond +-limit (positions and scales in sane ranges).
  Vector3 ReadVector3(float limit);
  /// Normalised; a zero-length quaternion is malformed.
  Quaternion ReadQuaternion();
  /// At most `maxLength` bytes.
  std::string ReadString(size_t maxLength);
  /// The next `size` bytes, without copying.
  std::span<const uint8_t> ReadSpan(size_t size);

  size_t Remaining() const { return data.size() - position; }
  /// Throws when bytes are left over.
  void ExpectEnd() const;

 private:
  void Need(size_t n) const;
  std::span<const uint8_t> data;
  size_t position = 0;
};

}  // namespace engine
