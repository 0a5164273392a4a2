#pragma once
// Physics layers: 32 named layers (names from the project file) and masks of them.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
  uint32_t value = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  /// Layer index of a name from the project file, or -1.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  /// Sets the layer names (index = position); the project loader calls it.
  static void SetNames(const std::string* names, int count);
  bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
