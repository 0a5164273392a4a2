/*
 * Creates rising copies at a fixed point on a timer. Start picks one row of values by stage tag
 * and copies it into the fields; Update adds up frame time and calls Spawn once the interval is
 * reached; Spawn instantiates the template and attaches a SimpleMover set from those fields.
 */
#include "game/mechanics/simple_spawner.h"

#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/mechanics/simple_mover.h"

namespace game {

namespace {

struct SpawnerValues {
  const char* tag;
  engine::Vector3 spawnPosition;
  float spawnInterval;
  float moveSpeed;
  float maxHeight;
};

constexpr SpawnerValues kStages[] = {
    {"s7", {-8.52f, -1.34f, 0}, 2.5f, 2, 5},
    {"s14", {-7.53f, -1.25f, 0}, 1.4f, 4, 5},
    {"s60", {-7.53f, -1.25f, 0}, 1.4f, 4, 5},
    {"s37", {24.47f, -11.39f, 0}, 1.4f, 4, 11},
};
// Used when no row matches; its own tag field is never compared.
constexpr SpawnerValues kOtherStages = {"", {0, 0, 0}, 2.5f, 2, 5};

const SpawnerValues& ValuesFor(std::string_view tag) {
  for (const SpawnerValues& v : kStages)
    if (tag == v.tag) return v;
  return kOtherStages;
}

}  // namespace

void SimpleSpawner::Describe(engine::TypeBuilder<SimpleSpawner>& b) {
  b.Field("spawnTemplate", &SimpleSpawner::spawnTemplate);
}

void SimpleSpawner::Start() {
  engine::Log::Info("تگ آبجکت: " + tag());
  const SpawnerValues& v = ValuesFor(tag());
  spawnPosition = v.spawnPosition;
  spawnInterval = v.spawnInterval;
  moveSpeed = v.moveSpeed;
  maxHeight = v.maxHeight;
}

void SimpleSpawner::Update() {
  timer += engine::Time::deltaTime();
  // At most one copy appears per frame, and the reset to 0 drops any overshoot: with a 1.4 s
  // interval, reaching 1.41 s restarts from 0, not 0.01.
  if (timer < spawnInterval) return;
  Spawn();
  // Only a spawn that worked restarts the interval; a failing one is tried again next frame.
  timer = 0;
}

void SimpleSpawner::Spawn() {
  engine::GameObject* copy = engine::Instantiate(spawnTemplate, spawnPosition, engine::Quaternion::identity());
  auto* mover = copy->AddComponent<SimpleMover>();
  mover->speed = moveSpeed;
  mover->maxHeight = maxHeight;
}

}  // namespace game
