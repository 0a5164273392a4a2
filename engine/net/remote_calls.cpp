/*
 * Keeps the process's remote calls in one table, keyed by an id derived from each signature.
 */
#include "engine/net/remote_calls.h"

#include <map>
#include <stdexcept>

#include "engine/net/network_system.h"

namespace engine {

namespace {
// Built on first use, so it exists however early a call is registered.
std::map<uint16_t, RemoteCall>& Table() {
  static std::map<uint16_t, RemoteCall> table;
  return table;
}
}  // namespace

uint16_t RemoteCalls::Register(RemoteCall call) {
  uint16_t id = MessageIdFromSignature(call.signature);
  // try_emplace leaves an existing entry alone, so its signature can be compared first;
  // registering the same signature again replaces the entry.
  auto [it, added] = Table().try_emplace(id, call);
  if (!added && it->second.signature != call.signature)
    throw std::logic_error("remote calls '" + call.signature + "' and '" + it->second.signature + "' share id " +
                           std::to_string(id));
  it->second = std::move(call);
  return id;
}

const RemoteCall* RemoteCalls::Find(uint16_t id) {
  auto it = Table().find(id);
  return it == Table().end() ? nullptr : &it->second;
}

// A host passes for both kinds.
bool RemoteCalls::RoleActive(RemoteCallKind kind) {
  NetworkSystem* net = NetworkSystem::Current();
  if (!net) return false;
  return kind == RemoteCallKind::Command ? net->ServerActive() : net->ClientActive();
}

}  // namespace engine
