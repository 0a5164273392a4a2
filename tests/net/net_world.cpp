/*
 * Runs complete engine instances side by side in one process and steps them by hand. A NetWorld
 * builds its engine first, then the systems that refer to it, and loads the lobby last. Whichever
 * world is current receives the engine's global calls, so each frame and the teardown switch
 * worlds first. RunUntil alternates frames between worlds so that messages can pass, while Pawn
 * supplies the state they exchange.
 */
#include "tests/net/net_world.h"

#include "engine/core/game_object.h"

namespace engine::test {

uint16_t Pawn::cmdPush = 0;
uint16_t Pawn::rpcBeep = 0;
bool Pawn::beepOnServerStart = false;

// A first send writes both fields without a mask. Later sends put the mask first: bit 1 is score,
// bit 2 is buddy, so SetScore alone sends 1 and then the score.
void Pawn::OnSerialize(NetworkWriter& w, bool initialState) {
  uint64_t bits = initialState ? 3 : syncVarDirtyBits();
  if (!initialState) w.WriteVarUInt(bits);
  if (bits & 1) w.WriteVarUInt(score);
  if (bits & 2) buddy.Write(w);
}

// Reads must mirror OnSerialize in order and condition, or later values are taken from the wrong
// bytes.
void Pawn::OnDeserialize(NetworkReader& r, bool initialState) {
  uint64_t bits = initialState ? 3 : r.ReadVarUInt();
  if (bits & 1) score = r.ReadVarUInt32();
  if (bits & 2) buddy.Read(r);
}

void Pawn::RegisterAll() {
  RegisterNetComponents();
  RegisterPhysicsComponents();
  RegisterRenderComponents();
  ComponentRegistry::Register<Pawn>("Pawn");
  cmdPush = RemoteCalls::RegisterCommand("Pawn", "CmdPush", &Pawn::CmdPush);
  rpcBeep = RemoteCalls::RegisterClientRpc("Pawn", "RpcBeep", &Pawn::RpcBeep);
}

NetWorld::NetWorld() {
  EngineOptions options;
  options.assetRoots = {std::string(TRAPSTAGE_TEST_DATA_DIR) + "/assets", TRAPSTAGE_ASSETS_DIR};
  engine = std::make_unique<Engine>(options);
  physics = std::make_unique<PhysicsSystem>(*engine);
  input = std::make_unique<InputSystem>(*engine, std::make_unique<NoInput>());
  net = std::make_unique<NetworkSystem>(*engine);
  net->Configure(ArenaConfig());
  Pawn::RegisterAll();
  engine->LoadSceneNow("NetLobby");
}

// Networking stops and the engine shuts down while every system still exists; the systems then go
// before the engine they were built on.
NetWorld::~NetWorld() {
  MakeCurrent();
  net->Stop();
  engine->Shutdown();
  net.reset();
  input.reset();
  physics.reset();
  engine.reset();
}

void NetWorld::MakeCurrent() {
  engine->MakeCurrent();
  physics->MakeCurrent();
  input->MakeCurrent();
  net->MakeCurrent();
}

void NetWorld::Frame(float dt) {
  MakeCurrent();
  engine->Frame(dt);
}

GameObject* NetWorld::Object(uint32_t netId) {
  NetworkIdentity* identity = net->Find(netId);
  return identity ? identity->gameObject() : nullptr;
}

std::vector<Pawn*> NetWorld::Pawns() {
  std::vector<Pawn*> out;
  for (GameObject* o : engine->Objects())
    if (auto* p = o->GetComponent<Pawn>(); p && o->name() == "Pawn") out.push_back(p);
  return out;
}

Pawn* NetWorld::LocalPawn() {
  for (Pawn* p : Pawns())
    if (p->isLocalPlayer()) return p;
  return nullptr;
}

NetworkConfig ArenaConfig() { return {"NetArena", "NetLobby", {"net_pawn"}, 4, "127.0.0.1"}; }

// The condition is tested before each round and once after the last, so success in the final round
// counts. At the default 0.02 s a frame, 3000 rounds simulate 60 s per world.
bool RunUntil(const std::vector<NetWorld*>& worlds, const std::function<bool()>& done, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    if (done()) return true;
    for (NetWorld* w : worlds) w->Frame();
  }
  return done();
}

}  // namespace engine::test
