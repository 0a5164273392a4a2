// One network message, as the server reads it from a client and as a client reads it from its
// server; or, for an input that starts with kSequence, a series of messages from a host to a
// client, each after a length byte. Whatever the bytes, each message is handled or refused (its
// sender disconnected): no crash, no read past its end, no copy left behind for the next input.
// And whatever a host sends, a client keeps at most one player of its own and at most its limit
// of spawned objects, every copy where the game can use it; the server stays up.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tests/net/net_world.h"

namespace {

constexpr uint8_t kSequence = 0xff;
/// Small, so that short inputs reach it.
constexpr int kMaxSpawned = 4;

struct Peers {
  Peers() {
    engine::Log::SetStderr(false);
    server.MakeCurrent();
    server.Net().StartServer(0);  // 127.0.0.1, a free port; no client ever connects
    server.Frame();
    server.Frame();
    engine::NetworkConfig config = engine::test::ArenaConfig();
    config.maxSpawnedObjects = kMaxSpawned;
    client.Net().Configure(config);
  }
  engine::test::NetWorld server;
  engine::test::NetWorld client;
};

bool Usable(engine::Vector3 v, float limit) {
  return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

void CheckClient(engine::NetworkSystem& net) {
  auto objects = net.Objects();
  int own = 0;
  for (engine::NetworkIdentity* identity : objects) {
    own += identity->isLocalPlayer();
    engine::Transform* t = identity->transform();
    if (!Usable(t->position(), 1e5f) || !Usable(t->localScale(), 1e3f)) std::abort();
  }
  if (own > 1 || static_cast<int>(objects.size()) > kMaxSpawned) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Peers& peers = *new Peers();
  std::span<const uint8_t> bytes(data, size);
  peers.client.MakeCurrent();
  // In the online scene, so that spawned copies are made.
  peers.client.World().LoadSceneNow("NetArena");
  if (size > 0 && data[0] == kSequence) {
    for (size_t at = 1; at < size;) {
      size_t length = std::min<size_t>(data[at], size - at - 1);
      if (!peers.client.Net().HandleClientMessage(bytes.subspan(at + 1, length))) break;
      CheckClient(peers.client.Net());
      at += 1 + length;
    }
  } else {
    peers.server.MakeCurrent();
    peers.server.Net().HandleServerMessage(1, bytes);
    if (!peers.server.Net().ServerActive()) std::abort();
    peers.client.MakeCurrent();
    peers.client.Net().HandleClientMessage(bytes);
    CheckClient(peers.client.Net());
  }
  peers.client.Net().Stop();
  peers.client.World().LoadSceneNow("NetLobby");
  return 0;
}
