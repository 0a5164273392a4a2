// The sound device opening beside the first frames: nothing waits for it, and music that is
// already playing starts on it from where it has got to.
#include <gtest/gtest.h>

#include <cstdio>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Writes down what reaches the device (main thread only).
class RecordingDevice : public AudioBackend {
 public:
  explicit RecordingDevice(std::vector<std::string>& log) : calls(log) {}
  void Play(const AudioSource& s) override { Note("play", s); }
  void Stop(const AudioSource& s) override { Note("stop", s); }
  void Seek(const AudioSource& s) override { Note("seek", s); }
  void SetVolume(const AudioSource& s) override { Note("volume", s); }

 private:
  void Note(const char* what, const AudioSource& s) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %s at %.2f", what, s.clip()->name().c_str(), s.time());
    calls.emplace_back(line);
  }
  std::vector<std::string>& calls;
};

class DeferredAudioTest : public ::testing::Test {
 protected:
  DeferredAudioTest() {
    Log::SetStderr(false);
    auto backend = std::make_unique<DeferredAudio>();
    deferred = backend.get();
    audio = std::make_unique<AudioSystem>(engine, std::move(backend));
    music = GameObject::Create("music")->AddComponent<AudioSource>();
    music->SetClip(std::make_shared<AudioClip>("song", "song.ogg", 10.0f));
    music->SetLoop(true);
    music->Play();
  }

  Engine engine;
  DeferredAudio* deferred = nullptr;
  std::unique_ptr<AudioSystem> audio;
  AudioSource* music = nullptr;
  std::vector<std::string> calls;
};

TEST_F(DeferredAudioTest, FramesRunWhileTheDeviceOpensAndThePlayingMusicStartsOnIt) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  deferred->Open([this, gate] {
    gate.wait();  // a driver that takes its time
    return std::make_unique<RecordingDevice>(calls);
  });
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  EXPECT_EQ(deferred->Device(), nullptr);
  EXPECT_NEAR(music->time(), 0.2f, 1e-4f);  // silent, but the music's clock runs

  EXPECT_FALSE(deferred->WaitUntilOpened(std::chrono::milliseconds(0)));  // still opening

  release.set_value();
  EXPECT_TRUE(deferred->WaitUntilOpened(std::chrono::milliseconds(60000)));
  EXPECT_EQ(deferred->Device(), nullptr);  // taken over on the main thread, at a frame's end
  engine.Frame(0.02f);
  ASSERT_NE(deferred->Device(), nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"play song at 0.22"});

  music->SetVolume(0.5f);
  music->Stop();
  EXPECT_EQ(calls, (std::vector<std::string>{"play song at 0.22", "volume song at 0.22", "stop song at 0.22"}));
}

TEST_F(DeferredAudioTest, NoDeviceLeavesPlaybackSilent) {
  deferred->Open([] { return std::unique_ptr<AudioBackend>(); });
  deferred->WaitUntilOpened();
  for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
  EXPECT_EQ(deferred->Device(), nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.1f, 1e-4f);
  music->Stop();  // reaches nothing, and nothing breaks
  EXPECT_FALSE(music->isPlaying());
}

// A device whose destruction waits for `gate`, then notes it in `closed`.
class SlowToCloseDevice : public SilentAudio {
 public:
  SlowToCloseDevice(std::shared_future<void> gate, std::shared_ptr<std::atomic<bool>> closed)
      : gate(std::move(gate)), closed(std::move(closed)) {}
  ~SlowToCloseDevice() override {
    gate.wait();
    *closed = true;
  }

 private:
  std::shared_future<void> gate;
  std::shared_ptr<std::atomic<bool>> closed;
};

// Leaving the sound behind (the game quitting) closes a device that closes, and never hangs on
// a driver stuck opening or closing: after the wait it is given, the game goes on with a warning
// and the device is left to the end of the process.
TEST(DeferredAudioPartingTest, ClosesTheDeviceButNeverHangsOnAStuckDriver) {
  struct Case {
    const char* what;
    bool stuckOpening;
    bool stuckClosing;
  };
  const Case cases[] = {
      {"a device that opens and closes at once", false, false},
      {"a driver stuck opening", true, false},
      {"a device stuck closing", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool stuck = c.stuckOpening || c.stuckClosing;
    std::promise<void> recovery;
    std::shared_future<void> stuckGate = recovery.get_future().share();
    std::promise<void> open;
    open.set_value();
    std::shared_future<void> openGate = open.get_future().share();
    std::shared_future<void> openingGate = c.stuckOpening ? stuckGate : openGate;
    std::shared_future<void> closingGate = c.stuckClosing ? stuckGate : openGate;
    auto closed = std::make_shared<std::atomic<bool>>(false);
    LogCapture log;
    {
      // A stuck driver is given no time at all; a sound one far more than it could need.
      DeferredAudio audio(stuck ? std::chrono::milliseconds(0) : std::chrono::milliseconds(60000));
      audio.Open([openingGate, closingGate, closed] {
        openingGate.wait();
        return std::make_unique<SlowToCloseDevice>(closingGate, closed);
      });
      if (!c.stuckOpening) audio.WaitUntilOpened();
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), stuck ? 1 : 0);
    EXPECT_EQ(*closed, !stuck) << (stuck ? "the quit waited for the stuck driver" : "the device was not closed");
    recovery.set_value();  // a stuck driver recovers: the device left behind still closes
  }
}

}  // namespace
}  // namespace engine
