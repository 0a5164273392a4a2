#include "game/level/game_manage.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace game {

engine::Ref<GameManage> GameManage::Instance;

void GameManage::Awake() {
  if (!Instance) {
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
  } else {
    engine::Destroy(gameObject());
  }
}

void GameManage::LevelComplete() { engine::Log::Info("Level Complete!"); }

}  // namespace game
