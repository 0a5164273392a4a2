/*
 * Runs the end of a stage when a player-tagged collider enters the goal's trigger. Start hides the
 * backdrop; OnTriggerEnter2D shows it again, hides the player, logs the event, writes the line
 * found by the goal's own tag and schedules one of two methods by name. After the delay,
 * goToNextStage works out the next stage from the active scene's name, while gameIsFinished goes
 * back to stage 1. Both end in SaveStageAndLoad.
 */
#include "game/level/goal.h"

#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/core/persistent_keys.h"
#include "game/core/scene_names.h"
#include "game/core/tags.h"
#include "game/level/game_manage.h"
#include "game/services/bazaar_rate_manager.h"
#include "game/services/firebase_init.h"

namespace game {

namespace {

// Both pointers refer to string literals, so the views StageLine returns stay valid for the whole
// run.
struct StageRow {
  const char* tag;
  const char* line;
};

// One row per stage tag; "s58", "s63".."s66" repeat earlier lines on purpose.
constexpr StageRow kStageLines[] = {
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

// The stage that starts the game over; move it when rows are added after s73, since the other tags
// go on to the following stage.
constexpr const char* kLastStageTag = "s73";
constexpr float kNextStepDelay = 4.0f;

// Saves before loading, so the stored stage is already the new one when the next scene starts up.
void SaveStageAndLoad(int stage) {
  engine::PlayerPrefs::SetInt(PersistentKeys::SavedStage, stage);
  engine::PlayerPrefs::Save();
  engine::Log::Info("مرحله " + std::to_string(stage) + " ذخیره شد.");
  engine::SceneManager::LoadScene(SceneNames::Stage(stage));
}

}  // namespace

void Goal::Describe(engine::TypeBuilder<Goal>& b) {
  // The two method names must match the strings given to Invoke in OnTriggerEnter2D, so rename
  // them together.
  b.Field("gameManage", &Goal::gameManage)
      .Method("goToNextStage", &Goal::goToNextStage)
      .Method("gameIsFinished", &Goal::gameIsFinished);
}

std::string_view Goal::StageLine(std::string_view stageTag) {
  // The whole tag is compared, so s1 does not match s10. No row has an empty line, which lets the
  // caller take an empty result as tag not found.
  for (const StageRow& row : kStageLines)
    if (stageTag == row.tag) return row.line;
  return {};
}

void Goal::Start() {
  // Found while it is still active and kept in the field, so that the trigger can show it after it
  // was hidden.
  back_of_sentense = engine::GameObject::FindWithTag(Tags::BackSentence);
  back_of_sentense->SetActive(false);
}

void Goal::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag(Tags::Player)) return;

  BazaarRateManager::ShowDialog(false);
  back_of_sentense->SetActive(true);

  const std::string stageTag = tag();
  engine::Log::Info("تگ آبجکت: " + stageTag);

  engine::GameObject* sentence = engine::GameObject::FindWithTag(Tags::Sentence);
  // Checked before the player is hidden, so a missing label object throws while the player is
  // still active.
  if (!sentence) throw engine::MissingReference("no active object tagged \"sentense\"");
  engine::Ref<engine::Text> label = sentence->GetComponent<engine::Text>();

  engine::GameObject* player = engine::GameObject::FindWithTag(Tags::Player);
  if (!player) throw engine::MissingReference("no active object tagged \"Player\"");
  player->SetActive(false);

  // Sent before the line is looked up, so a tag without a row is logged too; s5 gives
  // level_complete_s5.
  FirebaseInit::LogEventSafe("level_complete_" + stageTag);

  std::string_view line = StageLine(stageTag);
  // With no row the sequence ends here: the player is already hidden, but no text is set and no
  // next stage is scheduled. A new stage tag therefore needs its row in kStageLines.
  if (line.empty()) return;

  label->SetText("Programmer: " + std::string(line));

  // The named manager may be a later stage's copy that removed itself; set is what counts.
  if (!gameManage.GetLifetimeHandle()) throw engine::MissingReference("gameManage is not set");
  GameManage::LevelComplete();

  for (engine::GameObject* p : engine::GameObject::FindGameObjectsWithTag(Tags::Player)) {
    engine::Component* movement = p->GetComponent("PlayerMovement");
    engine::Ref<engine::Animator> animator = p->GetComponent<engine::Animator>();
    animator->SetBool("walk", false);
    // The cast gives null for a null pointer or a component that is no Behaviour, and such a
    // character keeps its state here.
    if (auto* behaviour = dynamic_cast<engine::Behaviour*>(movement)) {
      behaviour->SetEnabled(false);
      engine::Log::Info(std::string("اسکریپت ") + "PlayerMovement" + " روی " + p->name() + " غیرفعال شد.");
    }
  }

  // The tag only chooses between restart and advance: s73 runs gameIsFinished, s72 runs
  // goToNextStage, and the next stage's number comes from the scene name.
  Invoke(stageTag == kLastStageTag ? "gameIsFinished" : "goToNextStage", kNextStepDelay);
}

void Goal::goToNextStage() { CompleteLevel(); }

void Goal::CompleteLevel() {
  // In scene Stage12 this stores 13 and loads Stage13. What SavedStage held before plays no part,
  // so replaying an earlier stage moves the stored number back.
  const std::string scene = engine::SceneManager::GetActiveSceneName();
  std::optional<int> number = SceneNames::StageNumber(scene);
  if (!number) throw std::invalid_argument("the scene name '" + scene + "' holds no stage number");
  // Wraps at the top of the range rather than overflowing.
  SaveStageAndLoad(static_cast<int>(static_cast<unsigned>(*number) + 1u));
}

// Needs no number from the scene name, unlike CompleteLevel, so it does not throw for a name that
// has none.
void Goal::gameIsFinished() { SaveStageAndLoad(1); }

}  // namespace game
