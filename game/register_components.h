#pragma once
// One call that registers every component class and start-up hook of the game and its engine.

namespace game {

/// Registers the engine's and the game's component classes and the game's start-up hooks.
/// Call once, before the first scene loads.
void RegisterAllComponents();

}  // namespace game
