#pragma once
// Co-op peers in one test process: a host (or a server) and clients, each a harness of its own
// with its own saves on disk, joined over UDP on 127.0.0.1, playing the shipped online scene.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/persistent_store.h"
#include "engine/net/net.h"
#include "game/level/mobile_input.h"
#include "game/online/player_movement_online.h"
#include "game/online/rope_renderer.h"
#include "sdk/admob/mobile_ads.h"
#include "tests/support/game_harness.h"

namespace game::test {

inline HarnessOptions OnDisk() {
  HarnessOptions o;
  o.storeOnDisk = true;
  return o;
}

class CoopTest : public ::testing::Test {
 protected:
  CoopTest() { Reset(); }
  ~CoopTest() override { Reset(); }

  static void Reset() {
    sdk::MobileAds::Reset();
    engine::MainThreadDispatcher::Instance().Clear();
    MobileInput::isLeftPressed = MobileInput::isRightPressed = MobileInput::isJumpPressed = false;
  }

  static engine::NetworkConfig Config(const std::string& player = "online_player") {
    return {"Online", "", {player}, 4, "127.0.0.1"};
  }

  /// Starts `h` as host (or a server without a player) and lets it load the online scene.
  static void Serve(GameHarness& h, bool withPlayer = true, const std::string& player = "online_player") {
    h.MakeCurrent();
    h.Net().Configure(Config(player));
    ASSERT_TRUE(withPlayer ? h.Net().StartHost(0) : h.Net().StartServer(0));
    h.Step();
  }
  static void Join(GameHarness& client, GameHarness& server, const std::string& player = "online_player") {
    client.MakeCurrent();
    client.Net().Configure(Config(player));
    ASSERT_TRUE(client.Net().StartClient("127.0.0.1", server.Net().ServerPort()));
  }

  /// Runs a frame of every peer in turn until `done` holds; false after `rounds` rounds.
  static bool RunUntil(const std::vector<GameHarness*>& peers, const std::function<bool()>& done, int rounds = 2000) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      for (GameHarness* p : peers) p->Step();
    }
    return done();
  }
  static void RunFrames(const std::vector<GameHarness*>& peers, int frames) {
    for (int i = 0; i < frames; ++i)
      for (GameHarness* p : peers) p->Step();
  }

  /// The co-op controllers of a peer, in creation order.
  static std::vector<PlayerMovementOnline*> Players(GameHarness& h) {
    h.MakeCurrent();
    std::vector<PlayerMovementOnline*> out;
    for (engine::GameObject* o : h.Engine().Objects())
      if (auto* p = o->GetComponent<PlayerMovementOnline>()) out.push_back(p);
    return out;
  }
  static PlayerMovementOnline* Local(GameHarness& h) {
    for (PlayerMovementOnline* p : Players(h))
      if (p->isLocalPlayer()) return p;
    return nullptr;
  }
  /// The peer's copy of the object with this id.
  static engine::GameObject* Copy(GameHarness& h, uint32_t netId) {
    engine::NetworkIdentity* identity = h.Net().Find(netId);
    return identity ? identity->gameObject() : nullptr;
  }
  static int Lives(GameHarness& h) { return ReadSaved(h, "Lives"); }
  /// What the peer's save file holds under `key`, read from disk by a fresh store.
  static int ReadSaved(GameHarness& h, const std::string& key) {
    engine::PersistentStore fresh;
    EXPECT_TRUE(fresh.OpenReadOnly(h.DataDir() / "saves.db"));
    return fresh.GetInt(key, -999);
  }
  static void SeedLives(GameHarness& h, int lives) {
    h.Store().SetInt("Lives", lives);
    h.Store().Save();
  }

  /// A solid contact of `player` with the scene's first spike, as the physics would deliver it.
  static void TouchSpike(GameHarness& h, PlayerMovementOnline* player) {
    h.MakeCurrent();
    engine::Collision2D hit;
    hit.collider = engine::GameObject::Find("Spike1")->GetComponent<engine::Collider2D>();
    hit.gameObject = hit.collider->gameObject();
    player->OnCollisionEnter2D(hit);
  }
};

}  // namespace game::test
