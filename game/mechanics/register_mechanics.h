#pragma once

namespace game {

/// Registers the stage mechanisms (traps, scripted moves, movers, spawners, portals, word signs).
void RegisterMechanicsComponents();

}  // namespace game
