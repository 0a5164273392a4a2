/*
 * Enter and exit events maintain a flag and the player's transform; Update polls both and places
 * each copy from the player's position at that moment. Leaving does not reset the spawn clock, so
 * stepping out and back in brings no copy forward.
 */
#include "game/mechanics/gorz_spawner.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/mechanics/lookups.h"

namespace game {

void GorzSpawner::Describe(engine::TypeBuilder<GorzSpawner>& b) {
  b.Field("objectToSpawn", &GorzSpawner::objectToSpawn)
      .Field("playerTag", &GorzSpawner::playerTag)
      .Field("spawnHeight", &GorzSpawner::spawnHeight)
      .Field("spawnInterval", &GorzSpawner::spawnInterval);
}

void GorzSpawner::Start() {
  if (CompareTag(Tags::Reverse)) x_offset = -2;
}

void GorzSpawner::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!IsTagged(other, playerTag)) return;
  isPlayerInside = true;
  playerTransform = other->transform();
}

void GorzSpawner::OnTriggerExit2D(engine::Collider2D* other) {
  if (!IsTagged(other, playerTag)) return;
  isPlayerInside = false;
  playerTransform.Reset();
}

void GorzSpawner::Update() {
  engine::Transform* player = playerTransform.Get();
  // The transform is tested as well, for a player that is destroyed inside the zone.
  if (!isPlayerInside || !player) return;
  float now = engine::Time::time();
  if (now < nextSpawnTime) return;
  engine::Instantiate(objectToSpawn, player->position() + engine::Vector3{x_offset, spawnHeight, 0},
                      engine::Quaternion::identity());
  // Counted from the actual spawn: a copy at 10.0 with interval 0.8 allows the next from 10.8, and
  // a long frame never causes a burst.
  nextSpawnTime = now + spawnInterval;
}

}  // namespace game
