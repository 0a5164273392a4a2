/*
 * Turns a walk flag into motion for a sprite, either as a vertical bob or as a frame index. Update
 * must run for the frames to advance, since it gathers the walking time WalkFrame reads;
 * StrideOffset depends only on the time passed in.
 */
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "engine/render/render.h"

namespace engine {

namespace {
constexpr float kStridesPerSecond = 2.5f;
constexpr float kBobFraction = 0.08f;  // of the sprite's height
}  // namespace

void Animator::SetOther(std::string_view name, bool value) {
  if (auto it = flags.find(name); it != flags.end())
    it->second = value;
  else
    flags.emplace(name, value);
}

bool Animator::GetBool(std::string_view name) const {
  if (name == kWalkName) return walkFlag.value_or(false);
  auto it = flags.find(name);
  return it != flags.end() && it->second;
}

float Animator::StrideOffset(float height, double time) const {
  if (!isActiveAndEnabled() || !walkFlag.value_or(false)) return 0;
  double phase = std::fmod(time * kStridesPerSecond, 1.0);
  // The absolute sine gives one hop per stride: at time 0.2 the phase is 0.5, so a height of 100
  // is lifted by 8.
  return static_cast<float>(std::abs(std::sin(phase * 3.14159265358979323846))) * kBobFraction * height;
}

int Animator::WalkFrame(int frames) const {
  if (frames <= 1 || !isActiveAndEnabled() || !walkFlag.value_or(false)) return 0;
  // The small margin keeps a sum of frame times that lands on a frame boundary from falling short.
  auto step = static_cast<long>(std::floor(walkTime * std::max(framesPerSecond, 0.0f) + 1e-4));
  // Frame 0 is kept for standing and the rest loop: with 5 frames, steps 0 to 4 give 1, 2, 3, 4,
  // 1.
  return 1 + static_cast<int>(step % (frames - 1));
}

void Animator::Update() {
  bool walk = walkFlag.value_or(false);
  // The first update of a walk sets the time to 0, so each walk starts at frame 1.
  walkTime = walk && walking ? walkTime + Time::deltaTime() : 0;
  walking = walk;
}

void Animator::Describe(TypeBuilder<Animator>& b) { b.Field("framesPerSecond", &Animator::framesPerSecond); }

void Animator::DumpState(nlohmann::json& out) const {
  if (walkFlag) out["parameters"][std::string(kWalkName)] = *walkFlag;
  for (auto& [name, value] : flags) out["parameters"][name] = value;
}

}  // namespace engine
