#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace game {

class PlayerMovementOnline;

/// The online scene's side of its controls, which a player template cannot reference: the
/// game-over panel's buttons run WatchAdForLives and ExitToMenu of this device's own player; that
/// player gets the panel when its own lookup found none (a copy that starts after another one
/// hid the panel cannot find it by name); and the waiting image goes once the pair is formed
/// (the server's controller hides it there; this does it on a client too).
class CoopHud : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> watchAdButton;
  engine::Ref<engine::Button> exitButton;
  engine::Ref<engine::GameObject> imageWait;
  engine::Ref<engine::GameObject> gameOverPanel;

  void Start() override;
  void Update() override;

  /// This device's own co-op player, or nullptr.
  static PlayerMovementOnline* LocalPlayer();

  static void Describe(engine::TypeBuilder<CoopHud>& b);
};

}  // namespace game
