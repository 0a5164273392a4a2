// Two real game processes on 127.0.0.1, one hosting and one joining, each with its own scripted
// input and saves; checked through the scene dump and the saved state of both.

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/game_run.h"

namespace {

namespace fs = std::filesystem;

class CoopRunTest : public e2e::GameRunTest {
 protected:
  /// One side's command: its own data folder, log, input and scene dump under dir/NAME.
  std::string Side(const std::string& name, int frames, const std::string& script, const std::string& role) {
    fs::create_directories(dir / name);
    std::ofstream(dir / name / "input.txt") << script;
    return std::string(TRAPSTAGE_BINARY) + " --headless --frames " + std::to_string(frames) +
           " --dt 0.02 --input " + (dir / name / "input.txt").string() + " --data-dir " + (dir / name).string() +
           " --log " + (dir / name / "game.log").string() + " --dump-scene " + (dir / name / "scene.json").string() +
           " --set net.bind_address=127.0.0.1 --set admob.init_delay=0 --set admob.load_delay=0 " + role + " > " +
           (dir / name / "stdout.txt").string() + " 2>&1";
  }

  /// Runs both at once; returns the two exit statuses in the form "HOST CLIENT".
  std::string RunBoth(const std::string& host, const std::string& client) {
    std::string cmd = "sh -c '(" + host + "; echo $? > " + (dir / "host.status").string() + ") & " + client +
                      "; echo $? > " + (dir / "client.status").string() + "; wait'";
    std::system(cmd.c_str());
    return Trim(Read("host.status")) + " " + Trim(Read("client.status"));
  }

  static std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  std::string StoreOf(const std::string& name) { return e2e::StoreIn(dir / name); }

  nlohmann::json Dump(const std::string& name) { return nlohmann::json::parse(Read(name + "/scene.json")); }

  /// The state that `type` dumps on each object named `object`, in dump order.
  static std::vector<nlohmann::json> States(const nlohmann::json& dump, const std::string& object, const std::string& type) {
    std::vector<nlohmann::json> out;
    for (auto& o : dump["objects"])
      if (o["name"] == object)
        for (auto& c : o["components"])
          if (c["type"] == type) out.push_back(c.value("state", nlohmann::json::object()));
    return out;
  }
  static bool Active(const nlohmann::json& dump, const std::string& object) {
    for (auto& o : dump["objects"])
      if (o["name"] == object) return o["activeInHierarchy"];
    return false;
  }
};

TEST_F(CoopRunTest, JoinedPlayerWalksIntoASpikeAndBothDevicesLoseOneLife) {
  std::string port = std::to_string(e2e::FreeUdpPort());
  // The joining player starts 1.5 from the first spike and walks right for 0.7 s: one death,
  // then it walks on from its start point without reaching the spike again.
  std::string status = RunBoth(Side("host", 320, "", "--host " + port),
                               Side("client", 220, "60 down D\n95 up D\n", "--join 127.0.0.1:" + port));
  ASSERT_EQ(status, "0 0") << Read("host/stdout.txt") << Read("client/stdout.txt");

  EXPECT_NE(StoreOf("host").find("Lives int 49"), std::string::npos) << StoreOf("host");
  EXPECT_NE(StoreOf("client").find("Lives int 49"), std::string::npos) << StoreOf("client");

  nlohmann::json client = Dump("client");
  EXPECT_EQ(client["scene"], "Online");
  auto identities = States(client, "PlayerOnline", "NetworkIdentity");
  auto controllers = States(client, "PlayerOnline", "PlayerMovementOnline");
  ASSERT_EQ(identities.size(), 2u) << "the host's player and the client's own";
  EXPECT_FALSE(identities[0]["isLocalPlayer"]);
  EXPECT_TRUE(identities[1]["isLocalPlayer"]);
  EXPECT_EQ(controllers[1]["currentLives"], 49);
  // The rope reached the client: the first player names the second as its partner.
  EXPECT_EQ(controllers[0]["connectedPlayer"], identities[1]["netId"]);
  EXPECT_EQ(States(client, "LivesText", "Text")[0]["text"], "Lives: 49");
  EXPECT_FALSE(Active(client, "Image_wait"));
  EXPECT_FALSE(Active(client, "GameOverPanel"));

  nlohmann::json host = Dump("host");
  EXPECT_EQ(host["scene"], "Online");
  auto hostControllers = States(host, "PlayerOnline", "PlayerMovementOnline");
  ASSERT_EQ(hostControllers.size(), 1u) << "the client left before the host ended";
  EXPECT_EQ(hostControllers[0]["currentLives"], 49);
  std::string hostLog = Read("host/game.log");
  EXPECT_NE(hostLog.find("Rope connected on Server and synced to Clients!"), std::string::npos) << hostLog;
  EXPECT_NE(hostLog.find("=== SERVER PLAYER === 2"), std::string::npos);
  EXPECT_NE(Read("client/game.log").find("=== LOCAL PLAYER === 2"), std::string::npos);
}

// Two players standing a unit apart: the rope's sag would take it 0.75 below the line between them,
// into the ground. It is drawn lying on the ground instead: one rope across the gap between them,
// just above their feet, and none of it over the strip of grass under it.
TEST_F(CoopRunTest, TheRopeLiesOnTheGroundBetweenThePlayers) {
  std::string port = std::to_string(e2e::FreeUdpPort());
  std::string status = RunBoth(Side("host", 150, "", "--host " + port + " --screenshot " + (dir / "rope.png").string()),
                               Side("client", 250, "", "--join 127.0.0.1:" + port));
  ASSERT_EQ(status, "0 0") << Read("host/stdout.txt") << Read("client/stdout.txt");
  nlohmann::json host = Dump("host");
  std::vector<std::array<float, 2>> players;
  std::array<float, 2> camera{};
  for (auto& o : host["objects"]) {
    if (o["name"] == "PlayerOnline") players.push_back({o["position"][0], o["position"][1]});
    if (o["name"] == "Main Camera") camera = {o["position"][0], o["position"][1]};
  }
  ASSERT_EQ(players.size(), 2u);
  ASSERT_LT(std::abs(players[0][1] - players[1][1]), 0.05f) << "both stand on the ground";
  float midX = (players[0][0] + players[1][0]) / 2, feet = players[0][1] - 0.45f;  // the ground's top
  float d = std::abs(players[0][0] - players[1][0]);
  ASSERT_LT(d, 1.6f) << "close enough for the rope to sag below their feet";

  SDL_Surface* shot = IMG_Load((dir / "rope.png").string().c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
  // The grass band under the ground's top (above the soil its lower edge waves into), across the
  // gap between the two bodies, through which the rope's two slopes pass on their way down.
  auto column = [&](float x) { return static_cast<int>(640 + (x - camera[0]) * 90); };
  auto row = [&](float y) { return static_cast<int>(360 - (y - camera[1]) * 90); };
  float left = std::min(players[0][0], players[1][0]) + 0.32f, right = std::max(players[0][0], players[1][0]) - 0.32f;
  auto ropeColoured = [&](float top, float bottom, float from, float to) {
    int count = 0;
    for (int py = row(top); py <= row(bottom); ++py)
      for (int px = column(from); px <= column(to); ++px) {
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + py * rgba->pitch + px * 4;
        count += p[0] > 100 && p[0] > p[1] + 20;  // brown, where the grass is green and the sky blue
      }
    return count;
  };
  EXPECT_EQ(ropeColoured(feet - 0.04f, feet - 0.18f, left, right), 0)
      << "the rope is drawn over the grass under the players at x " << midX;
  EXPECT_GT(ropeColoured(feet + 0.15f, feet, midX - 0.05f, midX + 0.05f), 0)
      << "no rope shows halfway between the players at x " << midX << ", just above their feet";
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
}

}  // namespace
