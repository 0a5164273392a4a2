/*
 * Checks teleport zones with their cooldown, and touchable words and signs, by placing objects on
 * named spots of one scene and stepping the harness. A test typically puts the player on a zone
 * for one frame, then reads back the position, the log lines, the counter text or the sprite's
 * alpha. PortalsTest opens the scene and remembers how many errors loading it produced, so later
 * checks count new ones. WordsTest builds on it to share that scene and baseline. Frames last 0.02
 * s, so waits in seconds translate directly into frame counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/mechanics/player_teleport_manager.h"
#include "game/mechanics/words.h"
#include "tests/game/mechanics/mechanics_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;
using engine::Vector3;

class PortalsTest : public MechanicsTest {
 protected:
  void SetUp() override {
    Open("MechPortals");
    errorsAtStart = h.Log().CountLevel(LogLevel::Error);  // the sign without a renderer
  }
  // Opening the scene already logs at least one error, so a raw count would never read 0. Call
  // this only after SetUp has taken the baseline.
  int NewErrors() { return h.Log().CountLevel(LogLevel::Error) - errorsAtStart; }
  int errorsAtStart = 0;
  static PlayerTeleportManager* Cooldown() { return Player()->GetComponent<PlayerTeleportManager>(); }
  /// The portal log lines ("in1".."in3") in order.
  std::vector<std::string> PortalLines() {
    // Each line is compared whole with its Info format, so a longer line that merely contains
    // "in1" is not picked up. How far the sequence gets tells where a portal stopped: "in3" is
    // missing while the cooldown runs or when its component is absent.
    std::vector<std::string> out;
    for (const std::string& l : h.Log().Lines())
      for (const char* w : {"in1", "in2", "in3"})
        if (l == engine::Log::Format(LogLevel::Info, w)) out.push_back(w);
    return out;
  }
  // The last argument of Place is the number of frames to step, so the zone has already reacted
  // when this returns and the player may be standing somewhere else.
  void EnterPortal(const std::string& name) { Place(Player(), PositionOf(name), 1); }
};

TEST_F(PortalsTest, OtherObjectsOnlyLogTheFirstLine) {
  Vector3 before = PositionOf("PortalA");
  Place(Get("Crate"), before, 1);
  EXPECT_EQ(PortalLines(), std::vector<std::string>{"in1"});
  EXPECT_NEAR(PositionOf("Crate").x, before.x, 0.01f);
}

// A is entered with the cooldown at 0: the player lands on B at once (B's zone then sees it, and
// does not send it back); within the next second no portal moves it.
TEST_F(PortalsTest, TeleportsOnceAndTheCooldownKeepsThePlayerFromGoingBack) {
  EnterPortal("PortalA");
  EXPECT_EQ(Player()->transform()->position(), PositionOf("PortalB"));
  h.Step(2);
  // The first three lines are portal A's full run. The second "in1" and "in2" come from B's zone
  // noticing the arrival, and the absent second "in3" shows that the cooldown stopped it there.
  EXPECT_EQ(PortalLines(), (std::vector<std::string>{"in1", "in2", "in3", "in1", "in2"}));
  EXPECT_NEAR(Player()->transform()->position().x, PositionOf("PortalB").x, 0.01f);
  // Few frames have passed since the jump, so C must leave the player alone. The same cooldown
  // therefore covers a portal that took no part in the first teleport.
  EnterPortal("PortalC");
  EXPECT_NEAR(Player()->transform()->position().x, PositionOf("PortalC").x, 0.01f);
  // The player has to leave the zone first, because the next check depends on a new entry into C.
  Place(Player(), kAway, 1);
  h.StepSeconds(1);
  EnterPortal("PortalC");
  EXPECT_EQ(Player()->transform()->position(), PositionOf("PortalA"));
}

struct CooldownRow {
  float cooldown;
  double gap;  // seconds between leaving B and entering it again
  bool movedAgain;
};

class CooldownTest : public PortalsTest, public ::testing::WithParamInterface<CooldownRow> {};

TEST_P(CooldownTest, SecondTeleportOnlyOnceTheCooldownHasRunOut) {
  const CooldownRow& row = GetParam();
  // Overrides the scene's value before the first entry, so the countdown started by that teleport
  // already uses the row's time.
  Cooldown()->cooldownTime = row.cooldown;
  EnterPortal("PortalC");
  ASSERT_EQ(Player()->transform()->position(), PositionOf("PortalA"));
  // This frame away counts towards the cooldown as well. In the row with gap 0.94 the wait is 0.96
  // s before the entry frame, still short of 1 s.
  Place(Player(), kAway, 1);
  h.StepSeconds(row.gap);
  EnterPortal("PortalC");
  EXPECT_EQ(Player()->transform()->position() == PositionOf("PortalA"), row.movedAgain);
}

// The rows sit on both sides of the limit for cooldowns of 1 and 2.5 s. A cooldown of 0 lets the
// very next entry teleport again, even with no gap.
INSTANTIATE_TEST_SUITE_P(Times, CooldownTest,
                         ::testing::Values(CooldownRow{1, 0.5, false}, CooldownRow{1, 0.94, false},
                                           CooldownRow{1, 1.0, true}, CooldownRow{0, 0, true},
                                           CooldownRow{2.5, 2, false}, CooldownRow{2.5, 2.5, true}));

TEST_F(PortalsTest, PlayerVelocityIsKept) {
  Player()->transform()->SetPosition(PositionOf("PortalC") + Vector3{0, 1.2f, 0});
  Body()->SetVelocity({0, -6});
  // The velocity has no X part, so X falling below 5 is taken as the sign that the teleport has
  // happened. The speed is read right then, before anything at the destination can change it.
  ASSERT_TRUE(h.StepUntil([] { return Player()->transform()->position().x < 5; }, 20));
  EXPECT_LT(Body()->velocity().y, -5.5f);
}

TEST_F(PortalsTest, MissingDestinationStopsAfterTheThirdLineAndStartsNoCooldown) {
  EnterPortal("PortalNowhere");
  EXPECT_EQ(PortalLines(), (std::vector<std::string>{"in1", "in2", "in3"}));
  EXPECT_EQ(NewErrors(), 1);
  EXPECT_NEAR(Player()->transform()->position().x, PositionOf("PortalNowhere").x, 0.01f);
  // The cooldown may start only once a move has succeeded. The immediate entry into C below
  // confirms it by actually teleporting, not just through the flag.
  EXPECT_TRUE(Cooldown()->CanTeleport());
  EnterPortal("PortalC");
  EXPECT_EQ(Player()->transform()->position(), PositionOf("PortalA"));
}

TEST_F(PortalsTest, PlayerWithoutCooldownComponentIsNeverMoved) {
  engine::Destroy(Cooldown());
  // One frame passes between the removal and the entry, so that the portal meets a player who no
  // longer has the component.
  h.Step();
  EnterPortal("PortalC");
  EXPECT_EQ(PortalLines(), (std::vector<std::string>{"in1", "in2"}));
  EXPECT_NEAR(Player()->transform()->position().x, PositionOf("PortalC").x, 0.01f);
}

TEST_F(PortalsTest, CooldownCountsDownByFrameTimeAndStopsAtOrBelowZero) {
  auto* c = Cooldown();
  c->cooldownTime = 0.05f;
  c->JustTeleported();
  EXPECT_FALSE(c->CanTeleport());
  // Two frames take 0.04 off 0.05 and leave about 0.01, which still blocks. The third brings it to
  // about -0.01, so the check must accept values below zero and not just zero itself.
  h.Step(2);
  EXPECT_FALSE(c->CanTeleport());
  h.Step();
  EXPECT_TRUE(c->CanTeleport());
  h.Step(10);
  EXPECT_TRUE(c->CanTeleport());
}

TEST_F(PortalsTest, CooldownLastsOneSecondUnlessTheSceneSaysOtherwise) {
  // A fresh object takes the component's default time, whatever value the scene stores on the
  // player.
  engine::GameObject* o = engine::GameObject::Create("Fresh");
  auto* c = o->AddComponent<PlayerTeleportManager>();
  c->JustTeleported();
  h.StepSeconds(0.94);
  EXPECT_FALSE(c->CanTeleport());
  h.StepSeconds(0.06);
  EXPECT_TRUE(c->CanTeleport());
}

struct CountRow {
  const char* before;
  const char* after;
};

class CounterTableTest : public ::testing::TestWithParam<CountRow> {};

TEST_P(CounterTableTest, NextCountFollowsTheTableExactly) {
  EXPECT_EQ(Words::NextCount(GetParam().before), GetParam().after);
}

// Matching is on the whole text: "0/4" without spaces and "0 / 4 " with a trailing space come back
// unchanged, and so does "5 / 4". "4 / 4" maps to itself, so further words cannot push the count
// past the end.
INSTANTIATE_TEST_SUITE_P(Texts, CounterTableTest,
                         ::testing::Values(CountRow{"0 / 4", "1 / 4"}, CountRow{"1 / 4", "2 / 4"},
                                           CountRow{"2 / 4", "3 / 4"}, CountRow{"3 / 4", "4 / 4"},
                                           CountRow{"4 / 4", "4 / 4"}, CountRow{"", ""}, CountRow{"0/4", "0/4"},
                                           CountRow{"0 / 4 ", "0 / 4 "}, CountRow{"5 / 4", "5 / 4"}));

class WordsTest : public PortalsTest {
 protected:
  static std::string Counter() { return engine::GameObject::FindWithTag("number")->GetComponent<engine::Text>()->text(); }
  static engine::SpriteRenderer* Sprite(const std::string& name) { return Get(name)->GetComponent<engine::SpriteRenderer>(); }
  // Steps one frame on the object and one frame away, so a second touch of the same object is a
  // new entry.
  void Touch(const std::string& name) {
    Place(Player(), PositionOf(name), 1);
    Place(Player(), kAway, 1);
  }
};

TEST_F(WordsTest, FourStageOneWordsCountToFourAndEachVanishesAtItsTouch) {
  EXPECT_EQ(Counter(), "0 / 4");
  // There are five words but the count ends at four: the fifth leaves "4 / 4" as it is, yet must
  // vanish like the others.
  const char* expected[] = {"1 / 4", "2 / 4", "3 / 4", "4 / 4", "4 / 4"};
  for (int i = 0; i < 5; ++i) {
    std::string name = "Word" + std::to_string(i + 1);
    Touch(name);
    EXPECT_EQ(Counter(), expected[i]) << name;
    EXPECT_FALSE(Exists(name));
  }
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "نام آبجکت: Word3"), 1);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "تگ آبجکت: s1"), 5);
}

TEST_F(WordsTest, TextOutsideTheTableStaysAndTheWordStillVanishes) {
  engine::GameObject::FindWithTag("number")->GetComponent<engine::Text>()->SetText("");
  Touch("Word1");
  EXPECT_EQ(Counter(), "");
  EXPECT_FALSE(Exists("Word1"));
}

TEST_F(WordsTest, WithoutTheCounterAStageOneWordStopsWithAnErrorAndStays) {
  engine::Destroy(Get("WordCounter"));
  h.Step();
  // Remembered so that the end of the test can show that the failed touch did not start a fade on
  // a word that stays.
  float alpha = Sprite("Word1")->color().a;
  Touch("Word1");
  EXPECT_EQ(NewErrors(), 1);
  EXPECT_TRUE(Exists("Word1"));
  h.Step(5);
  EXPECT_EQ(Sprite("Word1")->color().a, alpha);
}

// At 0.02 s a frame and the default second: the first step at the touch, alpha down by 2 % of the
// start each frame, 0 exactly once a second has passed; touched again it shows and fades anew.
TEST_F(WordsTest, OtherSignFadesFromItsStartAlphaOverTheDurationAndShowsAgainAtTheNextTouch) {
  engine::Destroy(Get("WordCounter"));  // the counter is not looked at
  h.Step();
  Place(Player(), PositionOf("Sign"), 1);
  engine::SpriteRenderer* s = Sprite("Sign");
  for (int n = 1; n <= 50; ++n) {
    EXPECT_NEAR(s->color().a, 0.8f * (1 - std::min(1.0f, n * 0.02f)), 1e-4) << "step " << n;
    EXPECT_FLOAT_EQ(s->color().r, 0.9f);
    // Moving away also steps the next frame of the fade, which has to go on without the player
    // inside. At n = 1 the alpha is 0.8 x 0.98 = 0.784, at n = 50 it is 0.
    Place(Player(), kAway, 1);
  }
  h.Step(2);
  EXPECT_EQ(s->color().a, 0);
  EXPECT_EQ(NewErrors(), 0);
  Place(Player(), PositionOf("Sign"), 1);
  // The new fade starts from the original 0.8 and not from the 0 the last one ended on. Reading
  // the current alpha as the start would keep the sign invisible for good.
  EXPECT_NEAR(s->color().a, 0.8f * 0.98f, 1e-4);
  EXPECT_TRUE(Exists("Sign"));
}

class InstantFadeTest : public WordsTest, public ::testing::WithParamInterface<float> {};

// No step runs when there is no duration: the closing write alone hides the sign, at the touch.
TEST_P(InstantFadeTest, SignWithoutFadeDurationVanishesAtTheTouch) {
  Get("Sign")->GetComponent<Words>()->fadeDuration = GetParam();
  Place(Player(), PositionOf("Sign"), 1);
  EXPECT_EQ(Sprite("Sign")->color().a, 0);
  EXPECT_FLOAT_EQ(Sprite("Sign")->color().r, 0.9f);
  EXPECT_EQ(NewErrors(), 0);
}

// Zero and a negative duration must behave alike. Neither may reach a division by the duration or
// leave the sign partly visible.
INSTANTIATE_TEST_SUITE_P(Durations, InstantFadeTest, ::testing::Values(0.0f, -1.0f));

TEST_F(WordsTest, SignWithoutSpriteRendererLogsAtCreationAndNeverFades) {
  EXPECT_TRUE(h.Log().Contains("Words on 'BareSign' needs a SpriteRenderer"));
  EXPECT_FALSE(Get("BareSign")->GetComponent<Words>()->enabled());
  // Counted again here because the error from creation is already in the log. What matters is that
  // touching the disabled component adds none.
  int errors = h.Log().CountLevel(LogLevel::Error);
  Touch("BareSign");
  h.Step(5);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), errors);
}

}  // namespace
}  // namespace game::test
