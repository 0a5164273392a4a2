#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/render/render.h"

namespace engine {

namespace {
constexpr float kStridesPerSecond = 2.5f;
constexpr float kBobFraction = 0.08f;  // of the sprite's height
}  // namespace

bool Animator::GetBool(const std::string& name) const {
  auto it = flags.find(name);
  return it != flags.end() && it->second;
}

float Animator::StrideOffset(float height, double time) const {
  if (!isActiveAndEnabled() || !GetBool("walk")) return 0;
  double phase = std::fmod(time * kStridesPerSecond, 1.0);
  return static_cast<float>(std::abs(std::sin(phase * 3.14159265358979323846))) * kBobFraction * height;
}

void Animator::DumpState(nlohmann::json& out) const {
  for (auto& [name, value] : flags) out["parameters"][name] = value;
}

}  // namespace engine
