/*
 * Registers the networking components by name, along with the transform's command.
 */
#include "engine/core/component_registry.h"
#include "engine/net/net.h"

namespace engine {

void RegisterNetComponents() {
  ComponentRegistry::Register<NetworkIdentity>("NetworkIdentity");
  ComponentRegistry::Register<NetworkTransform>("NetworkTransform");
  ComponentRegistry::Register<NetworkStartPosition>("NetworkStartPosition");
  ComponentRegistry::Register<NetworkManager>("NetworkManager");
  ComponentRegistry::Register<NetworkManagerControls>("NetworkManagerControls");
  // Fills in the command id that NetworkTransform sends with.
  NetworkTransform::RegisterCalls();
}

}  // namespace engine
