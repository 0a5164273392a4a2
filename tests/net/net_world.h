#pragma once
// Several networked worlds in one test process: each has its own engine, physics, input and
// network system, made current while it runs a frame. A test pawn with a command, a remote call
// and synchronised state.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace engine::test {

class Pawn : public NetworkBehaviour {
 public:
  static uint16_t cmdPush;
  static uint16_t rpcBeep;

  float pushed = 0;
  int beeps = 0;
  uint32_t score = 0;
  NetworkObjectRef buddy;
  int serverStarts = 0;
  int localStarts = 0;
  bool started = false;
  bool beepedBeforeStart = false;
  /// The server's copies beep in the same frame as they spawn.
  static bool beepOnServerStart;

  void Start() override { started = true; }
  void CmdPush(float x) { pushed += x; }
  void RpcBeep() {
    ++beeps;
    beepedBeforeStart = beepedBeforeStart || !started;
  }
  void Push(float x) { SendCommand(cmdPush, CallPayload(x)); }
  void Beep() { SendRpc(rpcBeep, {}); }
  void SetScore(uint32_t s) {
    score = s;
    SetSyncVarDirtyBit(1);
  }
  void SetBuddy(GameObject* o) {
    if (buddy.Set(o)) SetSyncVarDirtyBit(2);
  }

  void OnStartServer() override {
    ++serverStarts;
    if (beepOnServerStart) Beep();
  }
  void OnStartLocalPlayer() override { ++localStarts; }
  void OnSerialize(NetworkWriter& w, bool initialState) override;
  void OnDeserialize(NetworkReader& r, bool initialState) override;

  static void RegisterAll();
};

class NoInput : public InputBackend {
 public:
  void Poll(InputSystem&) override {}
};

/// One process's worth of engine; Frame makes it current first.
class NetWorld {
 public:
  NetWorld();
  ~NetWorld();
  void MakeCurrent();
  void Frame(float dt = 0.02f);
  Engine& World() { return *engine; }
  NetworkSystem& Net() { return *net; }
  /// The world's copy of the object with this id, or nullptr.
  GameObject* Object(uint32_t netId);
  /// Every live Pawn of this world, in creation order.
  std::vector<Pawn*> Pawns();
  Pawn* LocalPawn();

 private:
  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsSystem> physics;
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<NetworkSystem> net;
};

/// The arena's network set-up, with the pawn as player template.
NetworkConfig ArenaConfig();

/// Runs frames of every world in turn until `done` holds; false after `rounds` rounds.
bool RunUntil(const std::vector<NetWorld*>& worlds, const std::function<bool()>& done, int rounds = 3000);

}  // namespace engine::test
