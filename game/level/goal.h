#pragma once

#include <string_view>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace game {

class GameManage;

/// The stage's goal: when the player's character enters its trigger zone it shows the
/// Programmer's line for the stage tag it carries ("s1".."s73"), takes the character out of play
/// and, 4 seconds of game time later, saves and loads the next stage ("s73" starts over at 1).
class Goal : public engine::Behaviour {
 public:
  /// The manager notified at the goal; set in the scene. May name a copy that removed itself.
  engine::Ref<GameManage> gameManage;

  /// Finds the backdrop tagged "img_back_sentense" and hides it until the goal is reached.
  void Start() override;
  /// The goal sequence, for colliders of objects tagged "Player" only.
  void OnTriggerEnter2D(engine::Collider2D* other) override;

  /// Stores the active scene's stage number plus one under "SavedStage" and loads that stage.
  /// A scene name without a number is an error: nothing is stored or loaded.
  void CompleteLevel();
  /// Stores 1 under "SavedStage" and loads the first stage.
  void gameIsFinished();

  /// The text after "Programmer: " for a stage tag, compared exactly; empty for any other tag.
  static std::string_view StageLine(std::string_view stageTag);

  static void Describe(engine::TypeBuilder<Goal>& b);

 private:
  void goToNextStage();

  engine::Ref<engine::GameObject> back_of_sentense;
};

}  // namespace game
