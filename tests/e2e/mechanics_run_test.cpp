// The stage mechanisms in the real executable: small scenes of their own, played headless with
// scripted input; what happened is read from the log, the saved state and the dumped world.

#include <nlohmann/json.hpp>

#include "tests/e2e/game_run.h"

namespace {

using MechanicsRunTest = e2e::GameRunTest;

constexpr const char* kWalkRight = "1 down Right\n";

class MechanismRunTest : public MechanicsRunTest {
 protected:
  /// Runs one of this folder's scenes and keeps the world as it was at the end.
  void Play(const std::string& scene, int frames, const std::string& script) {
    ASSERT_EQ(Run(scene, frames, script,
                  std::string("--assets ") + TRAPSTAGE_E2E_ASSETS + " --dump-scene " + (dir / "world.json").string()),
              0)
        << Read("stdout.txt");
    world = nlohmann::json::parse(Read("world.json"));
  }
  /// The dumped object of that name, or null.
  nlohmann::json Object(const std::string& name) const {
    for (const auto& o : world["objects"])
      if (o["name"] == name) return o;
    return nullptr;
  }
  float X(const std::string& name) const { return Object(name)["position"][0].get<float>(); }
  float Y(const std::string& name) const { return Object(name)["position"][1].get<float>(); }
  int Count(const std::string& line) {
    std::string log = Log();
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  nlohmann::json world;
};

// A jump from the walk lands on the pad, which throws the character far higher than a jump goes.
TEST_F(MechanismRunTest, BouncePadThrowsTheCharacterUp) {
  Play("MechRunBounce", 90, std::string(kWalkRight) + "20 tap Space\n");
  EXPECT_GT(Y("Player"), 0) << world.dump(1);
  EXPECT_EQ(Log().find("جان باقی ماند"), std::string::npos);
}

// A sends the character to B; C, entered while the cooldown runs, keeps it; D, reached after the
// cooldown, sends it on to the far point.
TEST_F(MechanismRunTest, PortalPairTeleportsAndItsCooldownHoldsTheNextPortal) {
  Play("MechRunPortals", 300, kWalkRight);
  EXPECT_EQ(Count("[info] in3\n"), 2) << Log();
  EXPECT_GE(Count("[info] in2\n"), 4) << Log();  // A, B on arrival, C, D
  EXPECT_GT(X("Player"), 30);
}

TEST_F(MechanismRunTest, FloorVanishesUnderTheCharacterWhoFallsToTheirDeath) {
  Play("MechRunVanish", 250, kWalkRight);
  EXPECT_NE(Log().find("جان باقی ماند: 49"), std::string::npos) << Log();
  EXPECT_NE(Store().find("Lives int 49"), std::string::npos) << Store();
}

TEST_F(MechanismRunTest, TheFourWordsOfStageOneCountToFour) {
  Play("MechRunWords", 250, kWalkRight);
  EXPECT_EQ(Count("[info] تگ آبجکت: s1\n"), 4) << Log();
  for (const char* word : {"Word1", "Word2", "Word3", "Word4"}) EXPECT_TRUE(Object(word).is_null()) << word;
  nlohmann::json number = Object("Number");
  ASSERT_FALSE(number.is_null());
  std::string text;
  for (const auto& c : number["components"])
    if (c["type"] == "Text") text = c["state"]["text"];
  EXPECT_EQ(text, "4 / 4");
}

TEST_F(MechanismRunTest, FallingObstacleDroppedByTheWalkKillsTheCharacter) {
  Play("MechRunFalling", 150, kWalkRight);
  EXPECT_NE(Log().find("جان باقی ماند: 49"), std::string::npos) << Log();
  EXPECT_NE(Store().find("Lives int 49"), std::string::npos) << Store();
}

}  // namespace
