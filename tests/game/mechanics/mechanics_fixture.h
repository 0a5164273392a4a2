#pragma once
// Shared set-up of the stage-mechanism tests: a loaded test stage, and ways to move the
// character (or any body) into a mechanism and read what it did.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {

class MechanicsTest : public LevelTest {
 protected:
  using LevelTest::LevelTest;

  /// The active object of that name; fails the test when there is none.
  static engine::GameObject* Get(const std::string& name) {
    engine::GameObject* o = engine::GameObject::Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  /// A child of the named object.
  static engine::GameObject* Child(const std::string& parent, const std::string& child) {
    engine::Transform* t = Get(parent)->transform()->Find(child);
    EXPECT_NE(t, nullptr) << parent << "/" << child;
    return t ? t->gameObject() : nullptr;
  }
  static bool Exists(const std::string& name) { return engine::GameObject::Find(name) != nullptr; }
  static engine::Vector3 PositionOf(const std::string& name) { return Get(name)->transform()->position(); }

  /// Puts `mover` at `at`, at rest, then runs `frames` frames.
  void Place(engine::GameObject* mover, engine::Vector3 at, int frames = 2) {
    mover->transform()->SetPosition(at);
    if (auto* rb = mover->GetComponent<engine::Rigidbody2D>()) rb->SetVelocity({0, 0});
    h.Step(frames);
  }
  /// Puts `mover` at the middle of `zone` (or `offset` from it), entering its trigger, then takes it far away, so
  /// that the next call enters again.
  void Enter(engine::GameObject* zone, engine::GameObject* mover = Player(), engine::Vector3 offset = {}) {
    Place(mover, zone->transform()->position() + offset, 1);
    Place(mover, kAway, 1);
  }
  /// Drops `mover` onto the top of `target` from just above it and runs a few frames.
  void Land(engine::GameObject* target, float topOffset, engine::GameObject* mover = Player(), int frames = 6) {
    engine::Vector3 p = target->transform()->position();
    Place(mover, {p.x, p.y + topOffset, 0}, frames);
  }

  static constexpr engine::Vector3 kAway{-40, 10, 0};
};

}  // namespace game::test
