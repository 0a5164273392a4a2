#pragma once
// The client-server networking layer on ENet over UDP: roles, spawned players, commands,
// remote calls, synchronised variables, the network transform and the manager with its
// controls. Include this header; the others are its parts.

#include "engine/net/message_id.h"
#include "engine/net/network_behaviour.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_manager.h"
#include "engine/net/network_reader.h"
#include "engine/net/network_start_position.h"
#include "engine/net/network_system.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_writer.h"
#include "engine/net/remote_calls.h"

namespace engine {

/// Registers NetworkIdentity, NetworkTransform, NetworkStartPosition, NetworkManager and
/// NetworkManagerControls, and the network transform's command.
void RegisterNetComponents();

}  // namespace engine
