/*
 * Gathers start-up registration into one call: the engine's physics, render, UI, audio and net
 * parts register first, followed by the game's level, mechanics, service, menu and online parts,
 * each through a function of its own.
 */
#include "game/register_components.h"

#include "engine/audio/audio.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/level/register_level.h"
#include "game/mechanics/register_mechanics.h"
#include "game/menus/register_menus.h"
#include "game/online/register_online.h"
#include "game/services/register_services.h"

void game::RegisterAllComponents() {
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  engine::RegisterUiComponents();
  engine::RegisterAudioComponents();
  engine::RegisterNetComponents();
  RegisterLevelComponents();
  RegisterMechanicsComponents();
  RegisterServiceComponents();
  RegisterMenuComponents();
  RegisterOnlineComponents();
}
