#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for the device id: a digest of our own, so deriving the
// id does not load a whole cryptography library at every start.

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

std::array<uint8_t, 32> Sha256(std::string_view bytes);

}  // namespace engine
