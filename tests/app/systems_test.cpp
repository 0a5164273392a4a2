#include "app/systems.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

// A headless run's frames are never seen: only the one a screenshot saves is drawn.
TEST(Systems, HeadlessRunDrawsOnlyForTheScreenshot) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  app::CommandLine cl;
  cl.headless = true;
  app::Systems systems(engine, cl);
  EXPECT_FALSE(systems.Windowed());
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  EXPECT_EQ(systems.FramesDrawn(), 0);

  auto path = std::filesystem::temp_directory_path() / ("trapstage-systems-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(systems.SaveScreenshot(path.string()));
  EXPECT_EQ(systems.FramesDrawn(), 1);
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}

// The sound device does not compete with the first frame: it starts opening only once that frame
// has ended, and then arrives in a later frame.
TEST(Systems, TheSoundDeviceOpensOnlyAfterTheFirstFrame) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  app::CommandLine cl;  // a window, on the dummy video and sound drivers the tests run with
  app::Systems systems(engine, cl);
  ASSERT_TRUE(systems.Windowed());
  auto* sound = dynamic_cast<engine::DeferredAudio*>(&engine::AudioSystem::Current()->Backend());
  ASSERT_NE(sound, nullptr);

  sound->WaitUntilOpened();  // an opening already under way would finish here
  engine.Frame(0.02f);
  EXPECT_EQ(sound->Device(), nullptr) << "the device was opened before the first frame";

  systems.FrameEnded();
  sound->WaitUntilOpened();
  engine.Frame(0.02f);
  EXPECT_NE(sound->Device(), nullptr) << "no device after the first frame";
}

}  // namespace
