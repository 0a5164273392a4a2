/*
 * Plays the character into a stage's goal and checks what follows: the sentence on the backdrop,
 * the log, the delayed next step, the saved stage number and the scene that loads. Tests open a
 * scene, adjust it while it is live, put a body or the character on the goal, then run frames and
 * read the results back from the scene, the log or the store. Two inputs are kept apart
 * throughout: the goal's tag picks the sentence and the event name, while the scene's name gives
 * the number to save and load. Analytics, UI thread and Firebase state outlive a single test, so
 * the tests that use them reset them on both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/settings.h"
#include "engine/platform/player_prefs.h"
#include "game/level/game_manage.h"
#include "game/level/goal.h"
#include "game/services/firebase_init.h"
#include "sdk/analytics/analytics.h"
#include "sdk/phone/ui_thread.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;

class GoalTest : public LevelTest {
 protected:
  // The extra asset root supplies the scenes whose names matter. The store goes to disk only on
  // request; the progress tests ask for it because they read the number back with SavedInt.
  explicit GoalTest(bool storeOnDisk = false) : LevelTest(HarnessOptions{{StageNamesRoot()}, storeOnDisk}) {}

  static engine::GameObject* GoalObject() { return engine::GameObject::Find("Goal"); }
  static Goal* TheGoal() { return GoalObject()->GetComponent<Goal>(); }
  // Goes through the parent's transform because a lookup by name sees active objects only, and the
  // backdrop starts hidden. The scene must have both GoalLine and SentenceBackdrop, since neither
  // result is checked for null; the broken-scene tests therefore do not call this or Line().
  static engine::GameObject* Backdrop() {
    engine::Transform* t = engine::GameObject::Find("GoalLine")->transform()->Find("SentenceBackdrop");
    return t->gameObject();
  }
  // Works while the backdrop is hidden too, as it walks down from Backdrop() by transform.
  static std::string Line() {
    return Backdrop()->transform()->Find("Sentence")->gameObject()->GetComponent<engine::Text>()->text();
  }
  // True while either delayed call is pending: the step to the next stage, or the ending that
  // follows the last one. Both are looked up by method name as a string, so renaming a method in
  // Goal makes this return false without a build error.
  static bool Scheduled() { return TheGoal()->IsInvoking("goToNextStage") || TheGoal()->IsInvoking("gameIsFinished"); }
  // Counts the log lines that report the given tag, so a test can tell one run of the goal from
  // two or none. Other objects may log the same text, as the spawner in Stage7 does; take a count
  // beforehand in such a scene.
  int TagLogs(const std::string& stageTag) { return h.Log().Count(LogLevel::Info, "تگ آبجکت: " + stageTag); }
  /// Gives the stage's crate a body and puts it inside the goal: a moving body that is not the
  /// character reaches the goal's trigger (two static colliders never would).
  static void DropCrateIntoTheGoal() {
    engine::GameObject* crate = engine::GameObject::Find("Crate");
    crate->AddComponent<engine::Rigidbody2D>();
    crate->transform()->SetPosition(GoalObject()->transform()->position());
  }
};

// One stage tag and its sentence, without the "Programmer: " prefix that the game puts in front
// and the test adds to the expected text.
struct Row {
  const char* tag;
  const char* line;
};

// The stage lines as the designers wrote them; a typo on either side shows here.
const Row kRows[] = {
    {"s1", "Welcome. Try not to break anything."},
    {"s2", "Oh, you finished? That was embarrassing."},
    {"s3", "I didn't expect you to last this long."},
    {"s4", "Don't get cocky. This was just a warm-up."},
    {"s5", "You're actually... okay? Weird."},
    {"s6", "I should have made the first level harder."},
    {"s7", "Stop looking at me like that. I'm just code."},
    {"s8", "Are you having fun? Because I'm not."},
    {"s9", "Level 9. You're still here? Shocking."},
    {"s10", "Halfway to the first boss. Don't cry yet."},
    {"s11", "I saw that fail. I'm recording it for proof."},
    {"s12", "Do you have a death wish? Because it's showing."},
    {"s13", "I built this level to break your spirit. Did it work?"},
    {"s14", "Stop blaming the controls. It's your fault."},
    {"s15", "You missed that spike by a pixel. Lucky you."},
    {"s16", "Are you playing with your feet? Slow down."},
    {"s17", "I'm losing patience. Try harder."},
    {"s18", "This is where most people quit. Prove them wrong."},
    {"s19", "You're annoying me. Keep going."},
    {"s20", "Level 20. You're still alive? How?"},
    {"s21", "You have persistence. I'll give you that."},
    {"s22", "I'm starting to respect your clumsiness."},
    {"s23", "You're faster than I thought. Annoyingly fast."},
    {"s24", "Okay, maybe you're not a total noob."},
    {"s25", "Don't let it go to your head. You're still bad."},
    {"s26", "I'm rooting for you. From a distance."},
    {"s27", "Your character looks confident. His code disagrees."},
    {"s28", "One more life lost? How original."},
    {"s29", "You're getting better. It's disgusting."},
    {"s30", "Level 30. You're a machine. A glitchy one."},
    {"s31", "I hope you're smiling. I'm not."},
    {"s32", "Is that all you got? I expected more pain."},
    {"s33", "You're playing like your life depends on it."},
    {"s34", "Look at that precision. It scares me."},
    {"s35", "Save your energy. You'll need it for hell."},
    {"s36", "I'm running out of insults. Get better."},
    {"s37", "You happy?! Now turn around and go back to level 1. HA HA HA"},
    {"s38", "Why are you still playing? Give up."},
    {"s39", "I can see your frustration from here."},
    {"s40", "Retry? Again? Really?"},
    {"s41", "Halfway there. Don't fall off now."},
    {"s42", "This requires skill. You might not have it."},
    {"s43", "Don't panic. Panic makes you die faster."},
    {"s44", "This is the hardest part. I lied."},
    {"s45", "Keep your eyes open. I added surprises."},
    {"s46", "Don't celebrate yet. The boss is waiting."},
    {"s47", "You're close. Too close for comfort."},
    {"s48", "One last push. Then you can sleep."},
    {"s49", "This is it. The moment of truth."},
    {"s50", "Level 50. You're still here. Why?"},
    {"s51", "I'm tired of coding this. Are you tired of playing?"},
    {"s52", "Don't look back. There's nothing there."},
    {"s53", "You survived. Barely."},
    {"s54", "This level is a joke. And you're the punchline."},
    {"s55", "Focus. Now. Before you mess up."},
    {"s56", "I'm watching you. Through the screen."},
    {"s57", "Don't let me down. I worked hard on this."},
    {"s58", "You're faster than I thought. Annoyingly fast."},
    {"s59", "This is where amateurs quit."},
    {"s60", "Level 60. You're stubborn. I respect that."},
    {"s61", "Only 12 to go. Try not to die."},
    {"s62", "This level is a trap. I made it."},
    {"s63", "Don't look back. There's nothing there."},
    {"s64", "You're close. Too close for comfort."},
    {"s65", "One last push. Then you can sleep."},
    {"s66", "This is it. The moment of truth."},
    {"s67", "Show me what you've got, noob."},
    {"s68", "Level 68. You're still here. Why?"},
    {"s69", "The end is near. Don't be late."},
    {"s70", "One more. Then I go back to sleep."},
    {"s71", "Congratulations. You beat the game."},
    {"s72", "Now what? There's nothing here."},
    {"s73", "I hate you. I should have made the levels harder. Be happy until the next version."},
};

class GoalRowTest : public GoalTest, public ::testing::WithParamInterface<Row> {};

// One scene serves every row. The tag is changed after the first frame has run and is still
// honoured, so the goal has to read its tag at the contact and not at its start. For "s73" the
// pending call must be gameIsFinished and not goToNextStage; for the other rows it is the reverse.
TEST_P(GoalRowTest, ShowsTheLineAndSchedulesTheNextStep) {
  Open("LevelFlat");
  GoalObject()->SetTag(GetParam().tag);
  Touch("Goal");
  EXPECT_EQ(Line(), std::string("Programmer: ") + GetParam().line);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Level Complete!"));
  bool last = std::string(GetParam().tag) == "s73";
  EXPECT_EQ(TheGoal()->IsInvoking("gameIsFinished"), last);
  EXPECT_EQ(TheGoal()->IsInvoking("goToNextStage"), !last);
}

// Names each case after its tag, such as "s7". Test names must be unique, so a tag may appear in
// the table once only, though sentences may repeat.
INSTANTIATE_TEST_SUITE_P(Lines, GoalRowTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.tag); });

// The crate lies in the trigger for three frames and nothing of the sequence may run: no tag in
// the log, no backdrop, and the character still in play.
TEST_F(GoalTest, OnlyThePlayerCountsAndTheBackdropWaitsHidden) {
  Open("LevelFlat");
  EXPECT_FALSE(Backdrop()->activeSelf());
  DropCrateIntoTheGoal();
  h.Step(3);
  EXPECT_EQ(TagLogs("s1"), 0);
  EXPECT_FALSE(Backdrop()->activeSelf());
  EXPECT_NE(Player(), nullptr);
}

// The character is held in a Ref from before the contact, because Player() finds active objects
// only and would return the late one once the first is deactivated. The late object is the one
// that touches the goal, yet the first is the one taken out of play.
TEST_F(GoalTest, TheFirstObjectTaggedPlayerIsTheOneThatGoes) {
  Open("LevelFlat");
  engine::Ref<engine::GameObject> character = Player();
  // A later object tagged "Player" walks into the goal; the stage's own character is found first.
  engine::GameObject* late = engine::GameObject::Create("LatePlayer");
  late->SetTag("Player");
  late->AddComponent<engine::Rigidbody2D>();
  late->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
  late->transform()->SetPosition(GoalObject()->transform()->position());
  h.Step(3);
  ASSERT_EQ(TagLogs("s1"), 1);
  EXPECT_FALSE(character->activeSelf());
  EXPECT_TRUE(late->activeSelf());
}

// The rating prompt and the analytics event at the goal, with analytics up or not yet up.
class GoalOutsideTest : public GoalTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Resets before the test, against what earlier tests left, and again after it. The destructor's
  // body runs while the harness, a member of a base class, still exists.
  GoalOutsideTest() : GoalTest(true) { ResetOutsideState(); }
  ~GoalOutsideTest() override { ResetOutsideState(); }
  static void ResetOutsideState() {
    sdk::Analytics::Reset();
    sdk::UiThread::Reset();
    // Dialogs asked for by earlier goal entries must not show up here.
    engine::MainThreadDispatcher::Instance().Clear();
    FirebaseInit::ResetForTesting();
  }
  // Reads the event names back from the analytics log, one JSON object a line. If the file does
  // not exist the stream fails at once and the list is empty, which counts as nothing sent. A
  // malformed line or one without a name throws and fails the test.
  static std::vector<std::string> Sent() {
    std::vector<std::string> names;
    std::ifstream in(sdk::Analytics::EventLogPath());
    for (std::string line; std::getline(in, line);) names.push_back(nlohmann::json::parse(line).at("name"));
    return names;
  }
  int Sends(const std::string& name) {
    std::vector<std::string> sent = Sent();
    return static_cast<int>(std::count(sent.begin(), sent.end(), name));
  }
  /// A frame, at whose start the phone's UI thread builds what was asked of it; it shows then.
  void SettleUiThread() { h.Step(); }
  static bool DialogShown() { return engine::GameObject::Find("PhoneDialog") != nullptr; }
};

// The rating dialog must appear whether or not analytics is up; only the event depends on it. The
// crate goes in first as a control: its entry must leave the dialog and the event count untouched,
// so the single event counted later belongs to the player.
TEST_P(GoalOutsideTest, PlayerAtTheGoalAsksForTheRatingAndReportsTheStageTag) {
  const bool analyticsReady = GetParam();
  if (analyticsReady) {
    engine::Settings::Current().Set("analytics.check_delay", 0);
    engine::GameObject::Create("FirebaseInit")->AddComponent<FirebaseInit>();
    // A zero timeout makes WaitIdle a mere poll, so frames keep running between the checks instead
    // of the test blocking.
    ASSERT_TRUE(h.StepUntil([] { return sdk::Analytics::WaitIdle(std::chrono::milliseconds(0)); }, 10));
    ASSERT_TRUE(FirebaseInit::IsReady());
  }
  Open("LevelFlat");
  // The tag shows up twice below: in the event name, "level_complete_s7", and in the choice of the
  // sentence.
  GoalObject()->SetTag("s7");

  DropCrateIntoTheGoal();
  h.Step(3);
  SettleUiThread();
  EXPECT_FALSE(DialogShown()) << "only the player counts";
  EXPECT_EQ(Sends("level_complete_s7"), 0);

  Touch("Goal");
  SettleUiThread();
  EXPECT_TRUE(DialogShown());
  EXPECT_EQ(Sends("level_complete_s7"), analyticsReady ? 1 : 0);
  EXPECT_EQ(Line(), "Programmer: Stop looking at me like that. I'm just code.");
  EXPECT_TRUE(TheGoal()->IsInvoking("goToNextStage"));
}

INSTANTIATE_TEST_SUITE_P(Analytics, GoalOutsideTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Ready" : "NotReady"); });

// A stage to finish, the number that must then be in the store, and the scene that must be active.
// The saved number is that of the stage to play next, not of the one finished.
struct ProgressCase {
  const char* scene;
  int savedStage;
  const char* nextScene;
};

class GoalProgressTest : public GoalTest, public ::testing::WithParamInterface<ProgressCase> {
 protected:
  GoalProgressTest() : GoalTest(true) {}
};

// Brackets the four-second delay. At 3.9 seconds the scene is unchanged and no number is stored;
// 0.2 more brings it to 4.1, past the delay, and one further frame leaves room for the requested
// scene to become active.
TEST_P(GoalProgressTest, FourSecondsLaterSavesAndLoadsTheStageFromTheSceneName) {
  Open(GetParam().scene);
  Touch("Goal");
  h.StepSeconds(3.9);
  EXPECT_EQ(h.Engine().ActiveSceneName(), GetParam().scene);
  EXPECT_FALSE(h.SavedInt("SavedStage"));
  h.StepSeconds(0.2);
  h.Step();
  EXPECT_EQ(h.SavedInt("SavedStage"), GetParam().savedStage);
  std::string n = std::to_string(GetParam().savedStage);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "مرحله " + n + " ذخیره شد."));
  EXPECT_EQ(h.Engine().ActiveSceneName(), GetParam().nextScene);
}

// Stage73 is the last and wraps round to 1. Stage007 shows that the digits are read as a number:
// 007 becomes 7, the next is 8, and the scene loaded is "Stage8" without leading zeros.
INSTANTIATE_TEST_SUITE_P(Stages, GoalProgressTest,
                         ::testing::Values(ProgressCase{"Stage7", 8, "Stage8"}, ProgressCase{"Stage73", 1, "Stage1"},
                                           ProgressCase{"Stage10", 11, "Stage11"},
                                           ProgressCase{"Stage007", 8, "Stage8"}),
                         [](const auto& info) { return std::string(info.param.scene); });

// The goal in Stage10 is tagged "s3", so the third sentence appears, while the progress case for
// the same scene saves 11.
TEST_F(GoalTest, TagAndSceneDisagreeTheTagPicksTheLine) {
  Open("Stage10");
  Touch("Goal");
  EXPECT_EQ(Line(), "Programmer: I didn't expect you to last this long.");
  EXPECT_EQ(TagLogs("s3"), 1);
}

// The errors are counted after the contact, so the rise can come only from the delayed step, which
// finds no number in "StageBonus". It must leave the store without the key and the scene as it
// was.
TEST_F(GoalTest, SceneNameWithoutNumberStoresNothing) {
  Open("StageBonus");
  Touch("Goal");
  int errors = h.Log().CountLevel(LogLevel::Error);
  h.StepSeconds(4.5);
  EXPECT_FALSE(h.Store().HasKey("SavedStage"));
  EXPECT_EQ(h.Engine().ActiveSceneName(), "StageBonus");
  EXPECT_GT(h.Log().CountLevel(LogLevel::Error), errors);
}

// From 99 the step saves 100 and then asks for "Stage100", which cannot be loaded. The failed load
// does not take the saved number back, and the current stage stays active.
TEST_F(GoalTest, MissingNextSceneKeepsTheSavedNumberAndReportsTheLoad) {
  Open("Stage99");
  Touch("Goal");
  h.StepSeconds(4.5);
  EXPECT_EQ(h.Store().GetInt("SavedStage"), 100);
  EXPECT_EQ(h.Engine().ActiveSceneName(), "Stage99");
  EXPECT_TRUE(h.Log().Contains("Stage100"));
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 1);
}

// "s74" is one past the table. The backdrop opens, the character goes and the tag is logged, but
// with no sentence to show, the completion message and the delayed step are left out as well.
TEST_F(GoalTest, UnlistedTagRunsTheFirstStepsOnly) {
  Open("LevelFlat");
  GoalObject()->SetTag("s74");
  Touch("Goal");
  EXPECT_TRUE(Backdrop()->activeSelf());
  EXPECT_EQ(Player(), nullptr);
  EXPECT_EQ(TagLogs("s74"), 1);
  EXPECT_EQ(Line(), "");
  EXPECT_FALSE(h.Log().Has(LogLevel::Info, "Level Complete!"));
  EXPECT_FALSE(Scheduled());
}

TEST_F(GoalTest, SinglePlayerStageDisablesNoControllerAtTheGoal) {
  Open("LevelFlat");
  Touch("Goal");
  EXPECT_FALSE(h.Log().Contains("غیرفعال شد."));
}

// A is held down to the end of the test. The assertion before the contact proves that the second
// player really walks, so the later false comes from the goal and not from a released key; with
// its controller disabled, the held key cannot start the walk again.
TEST_F(GoalTest, OtherActivePlayersStopWalkingAndLoseTheirController) {
  Open("LevelFlat");
  engine::GameObject* second =
      engine::Instantiate(engine::TemplateRef{"level_test_player"}, {-10, -2.55f, 0}, engine::Quaternion::identity());
  second->SetName("Second");
  h.KeyDown(engine::KeyCode::A);
  h.Step(3);
  ASSERT_TRUE(second->GetComponent<engine::Animator>()->GetBool("walk"));
  Touch("Goal");
  EXPECT_FALSE(second->GetComponent<engine::Animator>()->GetBool("walk"));
  EXPECT_FALSE(second->GetComponent<PlayerMovement>()->enabled());
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "اسکریپت PlayerMovement روی Second غیرفعال شد."));
}

// The character is kept in a Ref because Player() no longer finds it once it is inactive. Both
// entries run the sequence and log the tag, yet the stage advances once: each takes its number
// from the name "Stage7", so the result is 8 and not 9.
TEST_F(GoalTest, SecondEntryRunsAgainAndTheSameStageLoads) {
  Open("Stage7");
  engine::Ref<engine::GameObject> character = Player();
  int before = TagLogs("s7");  // the stage's own spawner logs its tag at its start
  Touch("Goal");
  h.Step(10);
  character->SetActive(true);
  Touch("Goal");
  EXPECT_EQ(TagLogs("s7") - before, 2);
  h.StepSeconds(4.5);
  EXPECT_EQ(h.Engine().ActiveSceneName(), "Stage8");
  EXPECT_EQ(h.Store().GetInt("SavedStage"), 8);
}

// characterOutOfPlay tells how far the sequence gets before the missing piece stops it: whether
// the character has already been deactivated by then.
struct BrokenCase {
  const char* scene;
  bool characterOutOfPlay;
};

class GoalBrokenSceneTest : public GoalTest, public ::testing::WithParamInterface<BrokenCase> {};

// The error count is taken after the scene has started, so errors from its start do not satisfy
// the check. Waiting 4.5 seconds, longer than the goal's delay, shows that no step was left
// pending.
TEST_P(GoalBrokenSceneTest, MissingPieceStopsTheSequenceWithAnErrorAndNothingScheduled) {
  Open(GetParam().scene);
  int errors = h.Log().CountLevel(LogLevel::Error);
  Touch("Goal");
  EXPECT_GT(h.Log().CountLevel(LogLevel::Error), errors);
  EXPECT_EQ(Player() == nullptr, GetParam().characterOutOfPlay);
  EXPECT_FALSE(Scheduled());
  h.StepSeconds(4.5);
  EXPECT_EQ(h.Engine().ActiveSceneName(), GetParam().scene);
}

// The cases fix the order of the steps: without the backdrop or its sentence the sequence stops
// with the character still active, and without the manager it stops after the character has gone.
INSTANTIATE_TEST_SUITE_P(Scenes, GoalBrokenSceneTest,
                         ::testing::Values(BrokenCase{"GoalNoBackdrop", false}, BrokenCase{"GoalNoSentence", false},
                                           BrokenCase{"GoalNoManager", true}),
                         [](const auto& info) { return std::string(info.param.scene); });

// The manager from the first stage outlives the scene change, and the goal of Stage2 has to work
// with it. Every object is searched, because comparing Instance alone would not reveal a second
// copy still in the scene.
TEST_F(GoalTest, LaterStagesKeepTheFirstManagerAndStillReportCompletion) {
  Open("Stage1");
  engine::Ref<GameManage> first = GameManage::Instance;
  ASSERT_TRUE(first);
  ASSERT_TRUE(h.LoadScene("Stage2"));
  h.Step();
  EXPECT_TRUE(GameManage::Instance == first);
  int managers = 0;
  for (engine::GameObject* o : h.Engine().Objects()) managers += o->GetComponent<GameManage>() != nullptr;
  EXPECT_EQ(managers, 1) << "the new stage's copy removed itself";
  Touch("Goal");
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Level Complete!"));
  EXPECT_TRUE(Scheduled());
}

}  // namespace
}  // namespace game::test
