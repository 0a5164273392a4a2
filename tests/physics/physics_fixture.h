#pragma once
// Shared pieces of the physics tests: an engine with a physics system stepped at a fixed 0.02 s,
// object builders, and a component that records the contact and trigger calls it receives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace engine::test {

/// Records every contact and trigger call, with the other side's object name.
class Recorder : public Behaviour {
 public:
  struct Event {
    std::string kind;   // "CollisionEnter", "CollisionExit", "TriggerEnter", "TriggerExit"
    std::string other;  // the other collider's object
    Collision2D collision;
  };

  void OnCollisionEnter2D(const Collision2D& c) override { Note("CollisionEnter", c.collider, c); }
  void OnCollisionExit2D(const Collision2D& c) override { Note("CollisionExit", c.collider, c); }
  void OnTriggerEnter2D(Collider2D* other) override { Note("TriggerEnter", other, {}); }
  void OnTriggerExit2D(Collider2D* other) override { Note("TriggerExit", other, {}); }

  int Count(const std::string& kind) const;
  /// "Kind:other" per event, in order.
  std::vector<std::string> Summary() const;

  std::vector<Event> events;
  /// Runs after each recorded event (tests use it to act inside the callback).
  std::function<void(Recorder&)> onEvent;

 private:
  void Note(const char* kind, Collider2D* other, const Collision2D& c);
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest();
  ~PhysicsTest() override;

  /// A fresh engine and physics system in place of the current ones.
  void Restart();
  /// Runs `n` frames of 0.02 s (one physics step each).
  void Frames(int n);
  GameObject* Make(const std::string& name, Vector2 position);
  /// A static box (collider only).
  GameObject* Floor(const std::string& name, Vector2 position, Vector2 size);
  /// A body with a box collider.
  GameObject* Crate(const std::string& name, Vector2 position, Vector2 size = {1, 1},
                    RigidbodyType2D type = RigidbodyType2D::Dynamic);

  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsSystem> physics;
};

}  // namespace engine::test
