#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/field_codec.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

/// While the player is inside its trigger zone, creates a copy of a template every
/// `spawnInterval` seconds, `spawnHeight` above the player and 2 units to its right (to its
/// left with the tag "reverse"). The first entry of a stage spawns at once.
class GorzSpawner : public engine::Behaviour {
 public:
  /// What to spawn; set in the scene.
  engine::TemplateRef objectToSpawn;
  /// Tag of the collider that counts as the player.
  std::string playerTag = "Player";
  float spawnHeight = 2;
  /// Seconds between copies.
  float spawnInterval = 0.8f;

  /// Reads its tag: "reverse" spawns on the player's left.
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnTriggerExit2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<GorzSpawner>& b);

 private:
  bool isPlayerInside = false;
  engine::Ref<engine::Transform> playerTransform;
  float nextSpawnTime = 0;
  float x_offset = 2;
};

}  // namespace game
