#pragma once

namespace game {

/// Registers the level-play components (controller, on-screen buttons, camera follow, menu
/// button, goal, manager, obstacle hook) under their class names. Call once at start-up.
void RegisterLevelComponents();

}  // namespace game
