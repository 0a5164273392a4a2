/*
 * Follows the rating prompt from the request to its consequences. ShowDialog posts to the
 * simulated phone's UI thread, which builds the dialog for the main thread to show; a press
 * travels back to the UI thread, which stores the choice and, for a rating, opens the store app or
 * its web page. The stored integer decides whether later requests show anything. Because the work
 * crosses threads, the helpers settle the UI thread after a request or press, and the recorded web
 * addresses are guarded by a mutex.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui.h"
#include "game/services/bazaar_rate_manager.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;

// Repeats the literal save key, so renaming it in the game, which would forget choices already
// stored, makes these tests fail.
constexpr const char* kKey = "UserHasRated_Bazaar";
// The application id expected in both the store app link and the web page address.
constexpr const char* kPackage = "com.trapstage.game";

// Uses a store on disk, so tests can check what has really been saved, and replaces the URL opener
// with one that records addresses instead of opening them.
class RatePromptTest : public ServicesTest {
 protected:
  RatePromptTest() : ServicesTest(StoreOnDisk()) {
    engine::Application::SetUrlOpenerForTesting([this](const std::string& url) {
      // The opener can be called from the UI thread while the test thread reads the list.
      std::lock_guard lock(urlMutex);
      openedUrls.push_back(url);
    });
  }
  ~RatePromptTest() override {
    // The UI thread may still use the opener; stop it first.
    sdk::UiThread::Reset();
    // The opener captures this fixture; left installed, it would refer to a destroyed object.
    engine::Application::SetUrlOpenerForTesting(nullptr);
  }

  /// Asks for the dialog and lets the UI thread build it and the main thread show it.
  void Ask(bool force) {
    // This call only posts the request; without settling afterwards the dialog would not exist
    // yet.
    BazaarRateManager::ShowDialog(force);
    SettleUiThread();
  }
  /// A press on a dialog button, and the UI thread's run of its action.
  void Press(const std::string& button) {
    h.Click(button);
    SettleUiThread();
  }
  static bool DialogShown() { return engine::GameObject::Find("PhoneDialog") != nullptr; }
  static std::string TextOf(const std::string& object) {
    // The object and its Text must exist, as neither lookup is checked; assert that the dialog is
    // shown first.
    return engine::GameObject::Find(object)->GetComponent<engine::Text>()->text();
  }

  std::vector<nlohmann::json> LaunchedIntents() const {
    std::vector<nlohmann::json> out;
    // One JSON object per line. When nothing was launched and the file is missing, the loop reads
    // no line and the result is empty.
    std::ifstream in(h.DataDir() / "launched_intents.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::vector<std::string> OpenedUrls() {
    // Returns a copy taken under the lock, so the caller can inspect it while the UI thread
    // carries on.
    std::lock_guard lock(urlMutex);
    return openedUrls;
  }

  std::mutex urlMutex;
  std::vector<std::string> openedUrls;
};

struct ShowCase {
  const char* name;
  // An empty value leaves the key out of the store altogether, which is a different state from a
  // stored 0.
  std::optional<int> stored;
  bool force;
  bool shown;
};

class RatePromptShowTest : public RatePromptTest, public ::testing::WithParamInterface<ShowCase> {};

// Only the value 1 silences the prompt: 0, 2 and a missing key all show it, and force overrides
// even a 1.
TEST_P(RatePromptShowTest, ShowsUnlessTheChoiceIsExactlyOneOrForced) {
  const ShowCase& c = GetParam();
  if (c.stored) engine::PlayerPrefs::SetInt(kKey, *c.stored);
  Ask(c.force);
  EXPECT_EQ(DialogShown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(States, RatePromptShowTest,
                         ::testing::Values(ShowCase{"Missing", std::nullopt, false, true},
                                           ShowCase{"Zero", 0, false, true},
                                           ShowCase{"Two", 2, false, true},
                                           ShowCase{"Chosen", 1, false, false},
                                           ShowCase{"ChosenForced", 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatePromptTest, DialogCarriesThePersianTextsOnItsThreeButtons) {
  Ask(false);
  ASSERT_TRUE(DialogShown());
  EXPECT_EQ(TextOf("PhoneDialogTitle"), "حمایت از بازی");
  EXPECT_EQ(TextOf("PhoneDialogMessage"), "حمایت شما برای ما خیلی ارزشمنده.");
  EXPECT_EQ(TextOf("PhoneDialogPositiveLabel"), "ثبت نظر");
  // Alef followed by the combining fathatan is written as escapes, because the comparison is exact
  // and the order of the two is hard to see in an editor.
  EXPECT_EQ(TextOf("PhoneDialogNeutralLabel"), "بعد\u0627\u064B");
  EXPECT_EQ(TextOf("PhoneDialogNegativeLabel"), "دیگر نپرس");
}

TEST_F(RatePromptTest, LaterAndTheBackActionCloseWithoutChoosing) {
  Ask(false);
  Press("PhoneDialogNeutral");
  EXPECT_FALSE(DialogShown());
  // Nothing is stored for "later", not even a 0, so the next request shows the dialog again.
  EXPECT_FALSE(h.Store().HasKey(kKey));

  Ask(false);
  ASSERT_TRUE(DialogShown()) << "the next goal asks again";
  // The back action goes in as a key press and is handled by frames, not by a click on a button.
  h.KeyDown(engine::KeyCode::Escape);
  h.Step(2);
  EXPECT_FALSE(DialogShown());
  EXPECT_FALSE(h.Store().HasKey(kKey));
}

TEST_F(RatePromptTest, TheStageBehindTheDialogGetsNoKeysUntilItCloses) {
  ASSERT_TRUE(h.LoadScene("LevelFlat"));
  h.Step(25);  // the character lands
  engine::GameObject* character = engine::GameObject::FindWithTag("Player");
  Ask(false);
  ASSERT_TRUE(DialogShown());
  // Taken after the landing, so any change in x can only come from walking.
  const float x = character->transform()->position().x;
  h.KeyDown(engine::KeyCode::Right);
  // Half a second with the key held, long enough for a visible move if the key reached the
  // character.
  h.Step(25);
  EXPECT_FLOAT_EQ(character->transform()->position().x, x);

  h.KeyDown(engine::KeyCode::Escape);  // the dialog still hears its back action
  h.Step(2);
  ASSERT_FALSE(DialogShown());
  // Right was never released, so the character walks on without a new press as soon as the dialog
  // is gone.
  h.Step(25);
  EXPECT_GT(character->transform()->position().x, x + 0.5f) << "walking again once it closed";
}

TEST_F(RatePromptTest, NeverAskAgainIsStoredOnTheUiThreadAndSilencesLaterGoals) {
  Ask(false);
  // The UI thread runs what it is handed at the start of the next frame.
  h.Click("PhoneDialogNegative");
  EXPECT_FALSE(DialogShown());
  EXPECT_FALSE(h.Store().HasKey(kKey)) << "the press only hands the action to the UI thread";
  SettleUiThread();
  // Reads the save file, so the choice has been written to disk and is not only in memory.
  EXPECT_EQ(h.SavedInt(kKey), 1);

  Ask(false);
  EXPECT_FALSE(DialogShown());
}

TEST_F(RatePromptTest, RateWithTheStoreAppOpensItsRatingPageForThisApp) {
  // The store app is second in the list, so finding it takes more than a look at the first entry.
  Set("phone.installed_packages", "org.example.other,com.farsitel.bazaar");
  Ask(false);
  Press("PhoneDialogPositive");
  EXPECT_EQ(h.Store().GetInt(kKey, 0), 1);
  std::vector<nlohmann::json> intents = LaunchedIntents();
  ASSERT_EQ(intents.size(), 1u);
  EXPECT_EQ(intents[0]["action"], "android.intent.action.EDIT");
  EXPECT_EQ(intents[0]["data"], std::string("bazaar://details?id=") + kPackage);
  EXPECT_EQ(intents[0]["package"], "com.farsitel.bazaar");
  // No web address and no warning: the fallback must stay unused when the store app opens.
  EXPECT_TRUE(OpenedUrls().empty());
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 0);
}

TEST_F(RatePromptTest, AnIntentLogReplacedByALinkIsNotFollowed) {
  Set("phone.installed_packages", "com.farsitel.bazaar");
  std::filesystem::path intents = h.DataDir() / "launched_intents.jsonl";
  std::filesystem::path target = h.DataDir() / "elsewhere.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // link is made.
  std::ofstream(target) << "precious";
  std::filesystem::create_symlink(target, intents);
  Ask(false);
  Press("PhoneDialogPositive");
  // Read through the real file: had the log been written through the link, its content would have
  // changed.
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "[phone] cannot write \"" + intents.string() + "\": it is a symbolic link"));
}

TEST_F(RatePromptTest, TheChoiceIsOnDiskBeforeTheStoreAppOpens) {
  // The store app takes the screen and the phone may end the game: the mark must be saved first.
  Set("phone.installed_packages", "com.farsitel.bazaar");
  Ask(false);
  const std::filesystem::path atLaunch = h.DataDir() / "at-launch.db";
  // Atomic because the sink runs on whichever thread writes the log line, which need not be the
  // test's.
  std::atomic<bool> launched = false;
  // The sink copies the save file at the very moment the launch is logged. Checking the live file
  // after the press would not tell whether the mark was saved before or after the launch.
  int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view line) {
    if (line.find("[phone] startActivity") == std::string_view::npos) return;
    h.CopySaveFile(atLaunch);
    launched = true;
  });
  Press("PhoneDialogPositive");
  // The sink refers to local variables, so it must be gone before they are.
  engine::Log::RemoveSink(sink);
  ASSERT_TRUE(launched);
  EXPECT_EQ(h.SavedInt(kKey, atLaunch), 1);
}

// No store app is installed here, so the launch fails with one warning and the web page opens
// instead. The choice stays stored all the same, and the prompt will not return.
TEST_F(RatePromptTest, RateWithoutTheStoreAppFallsBackToTheWebPage) {
  Ask(false);
  Press("PhoneDialogPositive");
  EXPECT_EQ(h.Store().GetInt(kKey, 0), 1) << "the mark is set before the launch fails";
  EXPECT_TRUE(LaunchedIntents().empty());
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Warning), 1);
  EXPECT_TRUE(h.Log().Contains("[warning] [BazaarRate] Failed to launch Bazaar intent: No Activity found"));
  EXPECT_EQ(OpenedUrls(), std::vector<std::string>{std::string("https://cafebazaar.ir/app/") + kPackage});
}

TEST_F(RatePromptTest, MissingActivityLogsOneErrorAndShowsNothing) {
  // Missing before the request, so posting itself fails; exactly one error shows that no UI thread
  // work followed and failed as well.
  Set("phone.activity_available", false);
  BazaarRateManager::ShowDialog(false);
  SettleUiThread();
  EXPECT_FALSE(DialogShown());
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "[BazaarRate] Failed to post to UI thread: no current activity"));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
}

TEST_F(RatePromptTest, FailureWhileBuildingOnTheUiThreadIsLoggedThere) {
  BazaarRateManager::ShowDialog(false);
  // The request has been posted but runs only in the next frame, so this change falls between the
  // two and the failure is reported by the UI thread with its own message.
  Set("phone.activity_available", false);  // gone by the time the UI thread builds
  SettleUiThread();
  EXPECT_FALSE(DialogShown());
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "[BazaarRate] UI Thread Dialog Error: no current activity"));
}

}  // namespace
}  // namespace game::test
