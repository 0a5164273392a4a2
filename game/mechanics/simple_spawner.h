#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"

namespace game {

/// Creates a copy of a template every interval from the stage's start, at a fixed point, and
/// sends each copy up with a SimpleMover. The point, interval, speed and rise depend only on its
/// own stage tag ("s7", "s14", "s60", "s37"; any other tag spawns at the origin every 2.5 s).
class SimpleSpawner : public engine::Behaviour {
 public:
  /// What to spawn; set in the scene.
  engine::TemplateRef spawnTemplate;

  /// Logs its tag and takes that stage's values.
  void Start() override;
  void Update() override;
  static void Describe(engine::TypeBuilder<SimpleSpawner>& b);

 private:
  void Spawn();

  engine::Vector3 spawnPosition;
  float spawnInterval = 2.5f;
  float moveSpeed = 2;
  float maxHeight = 5;
  float timer = 0;
};

}  // namespace game
