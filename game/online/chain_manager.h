#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/net/net.h"

namespace game {

/// A networked scene object that, on the server, ties the first two objects tagged "Player"
/// with the spring joint the first one carries, trying once a second until it succeeds.
class ChainManager : public engine::NetworkBehaviour {
 public:
  void OnStartServer() override;

  static void Describe(engine::TypeBuilder<ChainManager>& b);

 private:
  void TryConnect();
  engine::Ref<engine::GameObject> p1;
  engine::Ref<engine::GameObject> p2;
};

}  // namespace game
