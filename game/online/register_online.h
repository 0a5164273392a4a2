#pragma once

namespace game {

/// Registers the co-op components and their network messages.
void RegisterOnlineComponents();

}  // namespace game
