#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace game {

/// The online scene's rope object. On the server it collects the player objects as they start
/// and ties the first two with a distance joint (at most 2 apart), then tells the first one's
/// controller who its partner is; later players are never tied. Lives and dies with its scene.
class RopeRenderer : public engine::Behaviour {
 public:
  /// The scene's live rope object; a second one removes its own object.
  static engine::Ref<RopeRenderer> Instance;

  void Awake() override;
  /// Server only: appends `player` and ties the pair when it is the second.
  void RegisterPlayer(engine::GameObject* player);

  const std::vector<engine::Ref<engine::GameObject>>& ConnectedPlayers() const { return connectedPlayers; }
  void DumpState(nlohmann::json& out) const override;

 private:
  void LinkPlayersWithRope();
  std::vector<engine::Ref<engine::GameObject>> connectedPlayers;
};

}  // namespace game
