#pragma once
// Shared set-up of the level-play tests: one harness per test, the on-screen flags reset around
// it, and a few ways to reach into a loaded stage.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/level/mobile_input.h"
#include "game/level/player_movement.h"
#include "tests/support/game_harness.h"

namespace game::test {

/// Asset root with the scenes whose names matter to the goal ("Stage10" holding an "s3" goal...).
inline std::string StageNamesRoot() { return std::string(TRAPSTAGE_TEST_DATA_DIR) + "/level/stage_names"; }

class LevelTest : public ::testing::Test {
 public:
  static engine::GameObject* Player() { return engine::GameObject::FindWithTag("Player"); }

 protected:
  explicit LevelTest(HarnessOptions options = {}) : h(std::move(options)) { ResetFlags(); }
  ~LevelTest() override { ResetFlags(); }

  static void ResetFlags() {
    MobileInput::isLeftPressed = false;
    MobileInput::isRightPressed = false;
    MobileInput::isJumpPressed = false;
  }

  /// Loads the scene (asserting it loads) and runs its first frame, so every Start has run.
  void Open(const std::string& scene) {
    ASSERT_TRUE(h.LoadScene(scene)) << scene;
    h.Step();
  }

  static PlayerMovement* Controller() {
    engine::GameObject* p = Player();
    return p ? p->GetComponent<PlayerMovement>() : nullptr;
  }
  static engine::Rigidbody2D* Body() { return Player()->GetComponent<engine::Rigidbody2D>(); }
  static std::string LivesLabel() {
    return engine::GameObject::Find("LivesText")->GetComponent<engine::Text>()->text();
  }
  /// The panel found even while hidden (lookups by name see active objects only).
  static engine::GameObject* Panel() {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    engine::Transform* t = canvas ? canvas->transform()->Find("GameOverPanel") : nullptr;
    return t ? t->gameObject() : nullptr;
  }

  /// Puts the character on the named object and runs frames until a contact has been handled
  /// (the character deactivated) or a few frames passed.
  void Touch(const std::string& objectName) {
    engine::GameObject* target = engine::GameObject::Find(objectName);
    ASSERT_NE(target, nullptr) << objectName;
    engine::Vector3 p = target->transform()->position();
    Player()->transform()->SetPosition({p.x, p.y + 0.3f, 0});
    h.StepUntil([] { return Player() == nullptr; }, 5);
  }

  GameHarness h;
};

}  // namespace game::test
