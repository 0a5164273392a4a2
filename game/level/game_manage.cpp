/*
 * Keeps one manager object alive across stages by claiming the static Instance in Awake, and logs
 * completed stages.
 */
#include "game/level/game_manage.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/single_instance.h"

namespace game {

engine::Ref<GameManage> GameManage::Instance;

void GameManage::Awake() { ClaimSingleInstance(Instance, this); }

void GameManage::LevelComplete() { engine::Log::Info("Level Complete!"); }

}  // namespace game
