/*
 * Keeps the process-wide table of 32 layer names that maps names to bit positions and back; only
 * slot 0 is named until SetNames replaces the whole table.
 */
#include "engine/core/layer_mask.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = {"Default"};
  return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  auto& names = Names();
  for (int i = 0; i < 32; ++i)
    if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return Names()[static_cast<size_t>(layer)];
}

void LayerMask::SetNames(const std::string* list, int count) {
  auto& names = Names();
  // Slots from count onwards are cleared, and entries past the 32nd are ignored.
  for (int i = 0; i < 32; ++i) names[static_cast<size_t>(i)] = i < count ? list[i] : std::string{};
}

}  // namespace engine
