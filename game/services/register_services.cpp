/*
 * Makes the service components known to the registry by name and adds the start-up hooks that
 * create the two advertisement managers, the analytics manager and the purchase manager. Server is
 * registered without a hook here.
 */
#include "game/services/register_services.h"

#include "engine/core/component_registry.h"
#include "engine/core/startup_hooks.h"
#include "game/services/ad_manager.h"
#include "game/services/ad_mob_manager.h"
#include "game/services/firebase_init.h"
#include "game/services/iap_manager.h"
#include "game/services/server.h"

namespace game {

void RegisterServiceComponents() {
  engine::ComponentRegistry::Register<AdManager>("AdManager");
  engine::ComponentRegistry::Register<FirebaseInit>("FirebaseInit");
  engine::ComponentRegistry::Register<Server>("Server");
  engine::ComponentRegistry::Register<AdMobManager>("AdMobManager");
  engine::ComponentRegistry::Register<IAPManager>("IAPManager");
  // The hooks are private static methods; each class names this function as a friend so that it
  // can take their addresses.
  engine::StartupHooks::Add("AdManager.AutoCreate", &AdManager::AutoCreate);
  engine::StartupHooks::Add("FirebaseInit.Bootstrap", &FirebaseInit::Bootstrap);
  engine::StartupHooks::Add("AdMobManager.Bootstrap", &AdMobManager::Bootstrap);
  engine::StartupHooks::Add("IAPManager.Bootstrap", &IAPManager::Bootstrap);
}

}  // namespace game
