#include "engine/core/random.h"

#include "engine/core/engine.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(Engine::Current().Rng());
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // uniform_real_distribution excludes the top; stretch it by one ulp so both ends can come up.
  std::uniform_real_distribution<float> d(minInclusive, std::nextafter(maxInclusive, maxInclusive + 1.0f));
  float v = d(Engine::Current().Rng());
  return v > maxInclusive ? maxInclusive : v;
}

float Random::value() { return Range(0.0f, 1.0f); }

void Random::InitState(uint64_t seed) { Engine::Current().Rng().seed(seed); }

}  // namespace engine
