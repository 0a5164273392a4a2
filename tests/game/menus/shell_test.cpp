/*
 * Covers what surrounds the menu: the splash screen's delay, the creation of the long-lived
 * managers and the web link. Scenes are stepped frame by frame and judged by the active scene's
 * name, the managers' Instance references and the log. The link tests replace the function that
 * opens addresses, so a click is recorded in a list and no browser starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "game/menus/bootstrap.h"
#include "game/menus/splash_screen.h"
#include "game/services/ad_manager.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::LogLevel;

class ShellTest : public ServicesTest {
 protected:
  static std::string Scene() { return engine::SceneManager::GetActiveSceneName(); }
};

class SplashDelayTest : public ShellTest, public ::testing::WithParamInterface<float> {};

// With 3 seconds, the splash must still be up after 2.9 and the menu must be there one frame after
// the rest has passed. With 0, the frame after the splash's start is enough.
TEST_P(SplashDelayTest, LoadsTheMenuOnceTheDelayHasPassed) {
  float delay = GetParam();
  ASSERT_TRUE(h.LoadScene("Splash"));
  GameObject::Find("SplashScreen")->GetComponent<SplashScreen>()->delay = delay;
  h.Step();  // the splash starts
  if (delay > 0) {
    h.StepSeconds(delay - 0.1);
    EXPECT_EQ(Scene(), "Splash");
    h.StepSeconds(0.1);
  }
  h.Step();
  EXPECT_EQ(Scene(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Delays, SplashDelayTest, ::testing::Values(0.0f, 3.0f));

TEST_F(ShellTest, BootFromTheFirstSceneCreatesEachManagerOnce) {
  ASSERT_TRUE(h.Boot("Splash"));
  h.Step();
  ASSERT_TRUE(AdManager::Instance);
  ASSERT_TRUE(FirebaseInit::Instance);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "BOOTSTRAP RUN"));
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Adivery INIT"), 1);
}

TEST_F(ShellTest, GuardCreatesAMissingManagerAndLeavesAnExistingOne) {
  GameObject::Create("Guard")->AddComponent<Bootstrap>();
  // No frame has run yet, so the guard does its work while it is being added, and the manager
  // exists as soon as AddComponent returns.
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "BOOTSTRAP RUN"));
  ASSERT_TRUE(AdManager::Instance);
  AdManager* manager = AdManager::Instance.Get();

  GameObject::Create("SecondGuard")->AddComponent<Bootstrap>();
  h.Step();
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "BOOTSTRAP RUN"), 2);
  // The second guard runs too, as the two log lines show, but the manager is the same object and
  // was initialised once.
  EXPECT_EQ(AdManager::Instance.Get(), manager);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Adivery INIT"), 1);
}

class WebLinkTest : public ShellTest {
 protected:
  WebLinkTest() {
    // The opener keeps a pointer to this fixture, so the destructor has to remove it before the
    // fixture is gone.
    engine::Application::SetUrlOpenerForTesting([this](const std::string& url) { opened.push_back(url); });
  }
  ~WebLinkTest() override { engine::Application::SetUrlOpenerForTesting(nullptr); }

  void ClickTheLink() {
    ASSERT_TRUE(h.LoadScene("MainMenu"));
    h.Step();
    h.Click("AboutUsButton");
    h.Click("WebLink");
  }
  std::vector<std::string> opened;
};

TEST_F(WebLinkTest, ClickOpensTheMakersPageByDefault) {
  ClickTheLink();
  EXPECT_EQ(opened, std::vector<std::string>{"https://trapstage.example.com/"});
  h.Click("WebLink");
  EXPECT_EQ(opened.size(), 2u) << "every click opens it again";
}

TEST_F(WebLinkTest, AddressComesFromTheSetting) {
  // Written before the menu is loaded, so the address is in place whenever the link reads it.
  Set("maker_web_url", "https://example.org/studio");
  ClickTheLink();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/studio"});
}

}  // namespace
}  // namespace game::test
