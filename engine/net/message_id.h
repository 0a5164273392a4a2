#pragma once
// The 16-bit id under which a command or remote call travels, derived from its signature text.

#include <cstdint>
#include <string_view>

namespace engine {

/// FNV-1a over the low 8 bits of each character, folded to 16 bits (h ^ h >> 16). Sender and
/// receiver derive the same id from the same text, so ids never need to be sent.
constexpr uint16_t MessageIdFromSignature(std::string_view signature) {
  uint32_t h = 2166136261u;
  for (char c : signature) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<uint16_t>(h ^ (h >> 16));
}

}  // namespace engine
