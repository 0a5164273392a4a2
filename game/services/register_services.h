#pragma once

namespace game {

/// Registers the service components (AdManager, FirebaseInit) under their class names and their
/// start-up hooks (AdManager::AutoCreate, FirebaseInit::Bootstrap). Call once at start-up.
void RegisterServiceComponents();

}  // namespace game
