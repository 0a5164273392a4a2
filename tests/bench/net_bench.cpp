// The co-op mode on the wire: bytes per movement command and per second per client, beside the
// framing of the reference networking library, and the time from a client's input to the
// server's move, over UDP on 127.0.0.1 between two engines of this process.

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/game_object.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "game/online/player_movement_online.h"
#include "tests/support/game_harness.h"

namespace {

using game::PlayerMovementOnline;
using game::test::GameHarness;

// The reference library's framing of one command: a 2-byte message id, a varint object id, a
// component byte, a 2-byte function id, a varint payload length and the payload, and an 8-byte
// timestamp per batch (one command per batch when a command goes out every physics step).
constexpr double kReferenceCommandBytes = 2 + 1 + 1 + 2 + 1;
constexpr double kReferenceBatchBytes = 8;
constexpr double kMovePayloadBytes = 5;  // x (float), jump (bool)

/// A host and a joined client, both players spawned and tied.
struct Pair {
  Pair() {
    host.MakeCurrent();
    host.Net().Configure({"Online", "", {"online_player"}, 4, "127.0.0.1"});
    host.Net().StartHost(0);
    host.Step();
    client.MakeCurrent();
    client.Net().Configure({"Online", "", {"online_player"}, 4, "127.0.0.1"});
    client.Net().StartClient("127.0.0.1", host.Net().ServerPort());
    for (int i = 0; i < 2000 && !(Players(host) == 2 && Players(client) == 2); ++i) Round();
    for (int i = 0; i < 50; ++i) Round();
  }
  void Round() {
    host.Step();
    client.Step();
  }
  static int Players(GameHarness& h) {
    h.MakeCurrent();
    int n = 0;
    for (engine::GameObject* o : h.Engine().Objects()) n += o->GetComponent<PlayerMovementOnline>() != nullptr;
    return n;
  }
  GameHarness host;
  GameHarness client;
};

// One second of play (50 frames at 0.02 s) with the joined player walking right: what the
// client sends (its movement commands, one per physics step, and ENet's acknowledgements) and
// what it receives (the network transform's updates of both players, ENet's framing included).
void BM_CoopBytesPerSecondPerClient(benchmark::State& state) {
  Pair pair;
  pair.client.KeyDown(engine::KeyCode::D);
  uint64_t up0 = pair.client.Net().ClientBytesSent(), down0 = pair.client.Net().ClientBytesReceived();
  long seconds = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      pair.Round();
      // Walk back and forth inside the stage, so the positions keep changing.
      if (i == 25) {
        pair.client.KeyUp(engine::KeyCode::D);
        pair.client.KeyDown(engine::KeyCode::A);
      }
    }
    pair.client.KeyUp(engine::KeyCode::A);
    pair.client.KeyDown(engine::KeyCode::D);
    ++seconds;
  }
  double up = double(pair.client.Net().ClientBytesSent() - up0) / seconds;
  double down = double(pair.client.Net().ClientBytesReceived() - down0) / seconds;
  state.counters["up_bytes_per_s"] = up;
  state.counters["down_bytes_per_s"] = down;
  // 50 commands a second go up; everything else upstream is acknowledgement and the walk flag.
  state.counters["up_bytes_per_move"] = up / 50;
  state.counters["ref_bytes_per_move"] = kReferenceCommandBytes + kMovePayloadBytes + kReferenceBatchBytes;
  state.counters["ref_up_bytes_per_s"] = 50 * (kReferenceCommandBytes + kMovePayloadBytes + kReferenceBatchBytes);
}
BENCHMARK(BM_CoopBytesPerSecondPerClient)->Unit(benchmark::kMillisecond)->Iterations(5);

// The message of one movement command as this layer frames it, beside the reference framing.
void BM_CoopMoveMessageBytes(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) {
    engine::NetworkWriter w;
    w.WriteByte(17);  // a command
    w.WriteVarUInt(2);  // object id
    w.WriteByte(0);  // component
    w.WriteUInt16(PlayerMovementOnline::kCmdMoveId);
    std::vector<uint8_t> payload = engine::CallPayload(1.0f, false);
    w.WriteVarUInt(payload.size());
    w.WriteBytes(payload);
    size = w.Size();
    benchmark::DoNotOptimize(w.Bytes().data());
  }
  state.counters["message_bytes"] = double(size);
  state.counters["ref_message_bytes"] = kReferenceCommandBytes + kMovePayloadBytes;
  state.counters["ref_with_batch_timestamp"] = kReferenceCommandBytes + kMovePayloadBytes + kReferenceBatchBytes;
}
BENCHMARK(BM_CoopMoveMessageBytes);

// From the client's input (the physics step that sends it) to the server's copy moving: the
// client runs one frame, then the host runs frames until its copy has the new velocity.
void BM_CoopInputToServerMove(benchmark::State& state) {
  Pair pair;
  pair.client.MakeCurrent();
  PlayerMovementOnline* own = nullptr;
  for (engine::GameObject* o : pair.client.Engine().Objects())
    if (auto* p = o->GetComponent<PlayerMovementOnline>(); p && p->isLocalPlayer()) own = p;
  pair.host.MakeCurrent();
  engine::Rigidbody2D* body = pair.host.Net().Find(own->netId())->GetComponent<engine::Rigidbody2D>();
  bool right = true;
  long hostFrames = 0, moves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::KeyCode key = right ? engine::KeyCode::D : engine::KeyCode::A;
    pair.client.KeyDown(key);
    pair.client.Step();  // the frame reads the key after its physics step
    float want = right ? 2.0f : -2.0f;
    state.ResumeTiming();
    pair.client.Step();  // this physics step sends the command
    while (body->velocity().x != want && hostFrames < 1'000'000) {
      pair.host.Step();
      ++hostFrames;
    }
    state.PauseTiming();
    pair.client.KeyUp(key);
    right = !right;
    ++moves;
    state.ResumeTiming();
  }
  state.counters["host_frames_per_move"] = double(hostFrames) / double(moves);
}
BENCHMARK(BM_CoopInputToServerMove)->Unit(benchmark::kMicrosecond);

}  // namespace
