// One network message, as the server reads it from a client and as a client reads it from its
// server. Whatever the bytes, the message is handled or refused (its sender disconnected): no
// crash, no read past its end, no copy left behind for the next input.

#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/net/net_world.h"

namespace {

struct Peers {
  Peers() {
    engine::Log::SetStderr(false);
    server.MakeCurrent();
    server.Net().StartServer(0);  // 127.0.0.1, a free port; no client ever connects
    server.Frame();
    server.Frame();
  }
  engine::test::NetWorld server;
  engine::test::NetWorld client;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Peers& peers = *new Peers();
  std::span<const uint8_t> bytes(data, size);
  peers.server.MakeCurrent();
  peers.server.Net().HandleServerMessage(1, bytes);
  peers.client.MakeCurrent();
  peers.client.Net().HandleClientMessage(bytes);
  peers.client.Net().Stop();
  peers.client.World().LoadSceneNow("NetLobby");
  return 0;
}
