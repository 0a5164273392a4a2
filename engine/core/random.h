#pragma once
// Random numbers for game code. Seeded by the engine (--set random_seed=N), so runs repeat.

#include <cstdint>

namespace engine {

struct Random {
  /// Whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  /// Real number in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  /// Real number in [0, 1].
  static float value();
  static void InitState(uint64_t seed);
};

}  // namespace engine
