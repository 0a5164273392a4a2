/*
 * Checks the counter of lives from the character's start to the game-over panel. Tests put a
 * number in PlayerPrefs before opening a scene, since the counter is read when the scene starts;
 * they then push the character against something and compare the store, the label, the log and the
 * active scene. A death that leaves lives above zero loads the stage again, and one that does not
 * opens the panel.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"
#include "game/services/ad_manager.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;
using engine::PlayerPrefs;

// An empty saved value means that the key is not in the store at all, which differs from a stored
// 0.
struct StartCase {
  std::optional<int> saved;
  int expected;
};

class LivesAtStartTest : public LevelTest, public ::testing::WithParamInterface<StartCase> {};

// The fallback of 999 matches no expected value, so the check fails if the start did not write the
// key. Stored 0 and -4 must be kept as they are; only a missing key gives 50.
TEST_P(LivesAtStartTest, CounterComesFromTheStoreOrStartsAtFifty) {
  if (GetParam().saved) PlayerPrefs::SetInt("Lives", *GetParam().saved);
  Open("LevelFlat");
  std::string n = std::to_string(GetParam().expected);
  EXPECT_EQ(PlayerPrefs::GetInt("Lives", 999), GetParam().expected);
  EXPECT_EQ(LivesLabel(), "Lives: " + n);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "تعداد جان فعلی: " + n));
  EXPECT_TRUE(h.Log().Contains("Player ID: "));
}

INSTANTIATE_TEST_SUITE_P(Lives, LivesAtStartTest,
                         ::testing::Values(StartCase{std::nullopt, 50}, StartCase{7, 7}, StartCase{0, 0},
                                           StartCase{-4, -4}));

class PlayerStartTest : public LevelTest {
 protected:
  // Keeps the store on disk, so that SavedInt can show what was really saved.
  PlayerStartTest() : LevelTest(HarnessOptions{{}, true}) {}
};

TEST_F(PlayerStartTest, FirstStartSavesFiftyToTheFile) {
  Open("LevelFlat");
  EXPECT_EQ(h.SavedInt("Lives"), 50);
}

TEST_F(PlayerStartTest, SpeedsMaterialAndRotationAreSetWhateverTheScene) {
  Open("LevelFlat");
  PlayerMovement* c = Controller();
  EXPECT_EQ(c->moveSpeed, 2.0f);
  EXPECT_EQ(c->jumpForce, 4.0f);
  auto material = Player()->GetComponent<engine::Collider2D>()->sharedMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->friction, 0.0f);
  EXPECT_EQ(material->bounciness, 0.0f);
  EXPECT_TRUE(Body()->freezeRotation());
}

// The panel is looked up through the canvas, as a search by name would miss it while hidden.
TEST_F(PlayerStartTest, PanelStartsHiddenAndIsFoundByNameWhenUnset) {
  Open("LevelLookup");
  ASSERT_NE(Panel(), nullptr);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_EQ(LivesLabel(), "Lives: 50");
}

// The start breaks off at the missing label, before it stores the counter and before it sets the
// speed: moveSpeed is still 0.5 and not the 2 of a complete start. Ten more frames show that the
// game keeps running.
TEST_F(PlayerStartTest, MissingLivesTextStopsTheStartButTheGameGoesOn) {
  Open("LevelNoLabel");
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("Lives"));
  EXPECT_EQ(Controller()->moveSpeed, 0.5f);
  h.Step(10);
  EXPECT_EQ(h.Engine().ActiveSceneName(), "LevelNoLabel");
}

// The lives before and after one contact, and whether the stage is then loaded again. Reloading
// depends on the number left: 2 leaves 1 and reloads, 1 leaves 0 and opens the panel.
struct DeathCase {
  int livesBefore;
  int livesAfter;
  bool reloads;
};

class DeathTest : public LevelTest, public ::testing::WithParamInterface<DeathCase> {
 protected:
  DeathTest() : LevelTest(HarnessOptions{{}, true}) {}
};

// The life must be taken and saved by the contact itself, before the next frame can reload the
// stage. A Ref becomes false when its object is destroyed, which tells a reload from a character
// that is merely inactive.
TEST_P(DeathTest, ObstacleContactCostsOneLifeThenReloadsOrOpensThePanel) {
  PlayerPrefs::SetInt("Lives", GetParam().livesBefore);
  Open("LevelFlat");
  engine::Ref<engine::GameObject> oldPlayer = Player();
  Touch("Spike");
  EXPECT_FALSE(oldPlayer->activeSelf());
  EXPECT_EQ(h.SavedInt("Lives"), GetParam().livesAfter);
  std::string n = std::to_string(GetParam().livesAfter);
  EXPECT_EQ(LivesLabel(), "Lives: " + n);

  h.Step();
  if (GetParam().reloads) {
    EXPECT_TRUE(h.Log().Has(LogLevel::Info, "جان باقی ماند: " + n));
    EXPECT_FALSE(oldPlayer) << "the stage was loaded again";
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(LivesLabel(), "Lives: " + n);
  } else {
    EXPECT_TRUE(h.Log().Has(LogLevel::Info, "جانها تمام شد! باید تبلیغ ببینی."));
    ASSERT_TRUE(oldPlayer);
    EXPECT_FALSE(oldPlayer->activeSelf());
    EXPECT_TRUE(Panel()->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Lives, DeathTest,
                         ::testing::Values(DeathCase{2, 1, true}, DeathCase{50, 49, true}, DeathCase{1, 0, false},
                                           DeathCase{0, -1, false},
                                           // The counter never wraps round to the top.
                                           DeathCase{std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::min(), false}));

using ContactTest = LevelTest;

// The character survives both contacts, so one scene can serve both names in turn. The counter is
// still the 50 of a first start.
TEST_F(ContactTest, TriggerZonesAndUntaggedSolidsNeverKill) {
  Open("LevelFlat");
  for (const char* name : {"SpikeZone", "Crate"}) {
    Touch(name);
    EXPECT_NE(Player(), nullptr) << name;
  }
  EXPECT_EQ(h.Store().GetInt("Lives"), 50);
}

// The character is found by its name and placed by hand, because Touch goes through the tag
// lookup, which finds nobody here. The contact must log an error and leave both the counter and
// the character alone.
TEST_F(ContactTest, NoActivePlayerTaggedObjectMeansNoLifeTaken) {
  PlayerPrefs::SetInt("Lives", 5);
  Open("LevelUntaggedPlayer");
  engine::GameObject* character = engine::GameObject::Find("Player");
  character->transform()->SetPosition({3, -2.55f, 0});
  h.Step(5);
  EXPECT_EQ(h.Store().GetInt("Lives"), 5);
  EXPECT_TRUE(character->activeSelf());
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 1);
}

// With no panel to open, the last life is still saved as 0, the stage stays and no error is
// logged.
TEST_F(ContactTest, DeathWithoutPanelSavesTheCounterAndKeepsTheStage) {
  PlayerPrefs::SetInt("Lives", 1);
  Open("LevelNoPanel");
  Touch("Spike");
  h.Step();
  EXPECT_EQ(h.Store().GetInt("Lives"), 0);
  EXPECT_EQ(h.Engine().ActiveSceneName(), "LevelNoPanel");
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

// An obstacle built from a moving body with its collider on a child: the tag that counts is the
// one on the object of the collider that touched, not on the body's object.
struct CompoundCase {
  const char* name;
  const char* bodyTag;
  const char* colliderTag;
  bool kills;
};

class CompoundObstacleTest : public LevelTest, public ::testing::WithParamInterface<CompoundCase> {};

// The body is kinematic so that it stays in place instead of falling. With the blade at the body's
// position, Touch puts the character at -2.85 + 0.3 = -2.55, just above it. A kill takes the
// counter from 5 to 4.
TEST_P(CompoundObstacleTest, TagOfTheTouchingColliderDecides) {
  PlayerPrefs::SetInt("Lives", 5);
  Open("LevelFlat");
  engine::GameObject* body = engine::GameObject::Create("Mover");
  body->SetTag(GetParam().bodyTag);
  body->transform()->SetPosition({8, -2.85f, 0});
  body->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
  engine::GameObject* blade = engine::GameObject::Create("Blade");
  blade->SetTag(GetParam().colliderTag);
  blade->transform()->SetParent(body->transform(), false);
  blade->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.24f});
  h.Step();
  Touch("Blade");
  EXPECT_EQ(Player() == nullptr, GetParam().kills);
  EXPECT_EQ(h.Store().GetInt("Lives"), GetParam().kills ? 4 : 5);
}

INSTANTIATE_TEST_SUITE_P(Contacts, CompoundObstacleTest,
                         ::testing::Values(CompoundCase{"TaggedChildCollider", "Untagged", "Obstacle", true},
                                           CompoundCase{"TaggedBodyOnly", "Obstacle", "Untagged", false}),
                         [](const auto& info) { return std::string(info.param.name); });

using GameOverTest = LevelTest;

// The contact brings the counter to 0 and opens the panel; three direct calls to Respawn take it
// to -3 and open it again each time. The controller is held in a Ref because Controller() returns
// null once the character is inactive. The panel is hidden before each call, so that its being
// active is the work of that call. One listener and one log line for each button show that the
// repeats added no second handler.
TEST_F(GameOverTest, RepeatedRespawnsShowThePanelAgainButWireItsButtonsOnce) {
  PlayerPrefs::SetInt("Lives", 1);
  Open("LevelFlat");
  engine::Ref<PlayerMovement> controller = Controller();
  Touch("Spike");
  for (int expected : {-1, -2, -3}) {
    Panel()->SetActive(false);
    controller->Respawn();
    EXPECT_EQ(h.Store().GetInt("Lives"), expected);
    EXPECT_TRUE(Panel()->activeSelf());
  }
  auto* watch = engine::GameObject::Find("WatchAdButton")->GetComponent<engine::Button>();
  auto* exit = engine::GameObject::Find("ExitButton")->GetComponent<engine::Button>();
  EXPECT_EQ(watch->onClick.ListenerCount(), 1);
  EXPECT_EQ(exit->onClick.ListenerCount(), 1);

  h.Click("WatchAdButton");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "CLICK AD BUTTON"), 1);
  h.Click("ExitButton");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "خروج به منو."), 1);
  EXPECT_EQ(h.Store().GetInt("Lives"), -3);
}

}  // namespace
}  // namespace game::test
