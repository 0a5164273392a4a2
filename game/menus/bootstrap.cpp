/*
 * Logs a start-up line, then makes sure the ad manager exists.
 */
#include "game/menus/bootstrap.h"

#include "engine/core/log.h"
#include "game/services/ad_manager.h"

namespace game {

void Bootstrap::Awake() {
  engine::Log::Info("BOOTSTRAP RUN");
  AdManager::CreateIfMissing();
}

}  // namespace game
