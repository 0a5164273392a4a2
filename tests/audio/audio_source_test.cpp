// Playback state of sources on the headless backend: position, looping, end of clip, volume.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  // Test frames last 0.25 s, which a float holds exactly, so positions add up without rounding
  // error.
  AudioSourceTest() { Log::SetStderr(false); }

  AudioSource* MakeSource(float clipLength, bool loop) {
    auto* source = GameObject::Create("music")->AddComponent<AudioSource>();
    // The clip is handed its length directly, so no sound file is needed.
    source->SetClip(std::make_shared<AudioClip>("tune", "tune.ogg", clipLength));
    source->SetLoop(loop);
    return source;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Frame(0.25f);
  }

  // The engine comes first because the audio system is built on it and must be destroyed before
  // it.
  Engine engine;
  AudioSystem audio{engine, std::make_unique<SilentAudio>()};
  LogCapture log;
};

TEST_F(AudioSourceTest, PositionFollowsFrameTimeAndWrapsWhenLooping) {
  AudioSource* source = MakeSource(2.0f, true);
  source->SetTime(1.0f);
  source->Play();
  struct Step {
    int frames;
    float time;
  };
  // Positions carry over from step to step: from 1.0, one frame gives 1.25 and two more 1.75. The
  // next reaches 2.0, the clip's end, and wraps to 0. Three frames give 0.75, and six more give
  // 2.25, which wraps to 0.25.
  const Step steps[] = {{1, 1.25f}, {2, 1.75f}, {1, 0.0f}, {3, 0.75f}, {6, 0.25f}};
  for (const Step& s : steps) {
    Frames(s.frames);
    EXPECT_FLOAT_EQ(source->time(), s.time);
    EXPECT_TRUE(source->isPlaying());
  }
}

TEST_F(AudioSourceTest, OneShotStopsAtTheEndAndRewinds) {
  AudioSource* source = MakeSource(1.0f, false);
  source->Play();
  Frames(3);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.75f);
  // The fourth frame lands exactly on the end, 4 x 0.25 = 1.0, and that already counts as
  // finished.
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(source->time(), 0.0f);  // stopped sources stay put
}

TEST_F(AudioSourceTest, SourcesEndingInAFrameLeaveTheOthersAdvancing) {
  // Started in this order: each that ends leaves the list before the next is advanced.
  AudioSource* endsFirst = MakeSource(0.25f, false);
  AudioSource* loopsA = MakeSource(2.0f, true);
  AudioSource* endsToo = MakeSource(0.25f, false);
  AudioSource* loopsB = MakeSource(2.0f, true);
  // Ending and looping sources alternate, so each removal has a neighbour right behind it. If
  // removal upset the walk, a looping source would be skipped and read 0, or advanced twice and
  // read 0.5.
  for (AudioSource* s : {endsFirst, loopsA, endsToo, loopsB}) s->Play();
  Frames(1);
  EXPECT_FALSE(endsFirst->isPlaying());
  EXPECT_FALSE(endsToo->isPlaying());
  for (AudioSource* s : {loopsA, loopsB}) {
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
  }
}

TEST_F(AudioSourceTest, SetTimeOutsideTheClip) {
  AudioSource* source = MakeSource(4.0f, true);
  struct Case {
    float set, read;
  };
  // Negative times clamp to 0, while times at or past the end wrap: 4.0 becomes 0, and 9.0 - 2 x
  // 4.0 = 1.0.
  const Case cases[] = {{-2.5f, 0}, {0, 0}, {3.5f, 3.5f}, {4.0f, 0}, {9.0f, 1.0f}};
  for (const Case& c : cases) {
    source->SetTime(c.set);
    EXPECT_FLOAT_EQ(source->time(), c.read) << c.set;
  }
}

TEST_F(AudioSourceTest, VolumeIsKeptAndClamped) {
  AudioSource* source = MakeSource(4.0f, true);
  source->Play();
  // Volumes are held to 0..1. The last row follows a clamped one to show that the clamp leaves
  // nothing behind.
  const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}};
  for (auto [set, read] : cases) {
    source->SetVolume(set);
    Frames(1);
    EXPECT_FLOAT_EQ(source->volume(), read) << set;
  }
}

TEST_F(AudioSourceTest, StopDisableAndClipChangeEndPlayback) {
  AudioSource* source = MakeSource(4.0f, true);
  source->Play();
  Frames(2);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);

  // Play on awake is on by default, so without this the SetEnabled(true) further down would start
  // the source by itself.
  source->SetPlayOnAwake(false);
  source->Play();
  Frames(1);
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  // A disabled source is not advanced, so the position stays at the start.
  Frames(1);
  EXPECT_FLOAT_EQ(source->time(), 0.0f);

  source->Play();  // disabled: refused with a warning
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains("cannot play while disabled or inactive"));

  source->SetEnabled(true);
  source->Play();
  // A new clip ends playback; it does not carry on with the new sound.
  source->SetClip(std::make_shared<AudioClip>("other", "other.ogg", 3.0f));
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabled) {
  auto* object = GameObject::Create("music");
  // Made inactive before the component is added, so the clip can be set before the source first
  // wakes.
  object->SetActive(false);
  auto* source = object->AddComponent<AudioSource>();
  source->SetClip(std::make_shared<AudioClip>("tune", "tune.ogg", 4.0f));
  EXPECT_FALSE(source->isPlaying());
  object->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
}

// Notes every call a device backend gets, to check what sources tell it.
class RecordingAudio : public AudioBackend {
 public:
  // Keeps a reference, so the vector must outlive the backend; the test declares it before the
  // audio system for that reason.
  explicit RecordingAudio(std::vector<std::string>& calls) : calls(calls) {}
  void Play(const AudioSource& s) override {
    calls.push_back("play " + s.clip()->name() + " at " + Fmt(s.time()) + " volume " + Fmt(s.volume()) +
                    (s.loop() ? " looping" : " once"));
  }
  void Stop(const AudioSource&) override { calls.push_back("stop"); }
  void Seek(const AudioSource& s) override { calls.push_back("seek " + Fmt(s.time())); }
  void SetVolume(const AudioSource& s) override { calls.push_back("volume " + Fmt(s.volume())); }

 private:
  // Two fixed decimals let whole calls be compared as text. The buffer suits the small values used
  // here; longer text would be cut off.
  static std::string Fmt(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
  }
  std::vector<std::string>& calls;
};

TEST_F(AudioSourceTest, BackendHearsEveryChangeWhilePlaying) {
  std::vector<std::string> calls;
  // From here on sources report to this system instead of the fixture's silent one.
  AudioSystem device(engine, std::make_unique<RecordingAudio>(calls));
  AudioSource* source = MakeSource(4.0f, true);
  // Changes made before Play are not reported one by one, but the play call carries them: volume
  // 0.00 at 1.50.
  source->SetVolume(0.0f);  // not playing yet: nothing to tell
  source->SetTime(1.5f);
  source->Play();
  source->SetVolume(0.3f);
  source->SetTime(2.0f);
  // It therefore shows up as a second play call, from the current position 2.00 and with the
  // current volume 0.30, so the sound does not jump back.
  source->SetLoop(false);  // the device takes the loop setting at start
  // Destroying a playing source must reach the device as a stop; the list is compared after a
  // frame has run.
  Destroy(source->gameObject());
  engine.Frame(0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"play tune at 1.50 volume 0.00 looping", "volume 0.30", "seek 2.00",
                                             "play tune at 2.00 volume 0.30 once", "stop"}));
  engine.Frame(0.25f);  // the destroyed source is no longer advanced
  EXPECT_EQ(calls.size(), 5u);
}

TEST_F(AudioSourceTest, SystemGoneFirstLeavesSourcesUsable) {
  auto system = std::make_unique<AudioSystem>(engine, std::make_unique<SilentAudio>());
  AudioSource* source = MakeSource(4.0f, true);
  source->Play();
  // The system goes while the source is still playing. The source must not call into it
  // afterwards, and Stop still has to clear its own state.
  system.reset();
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DesignerFieldsAndDump) {
  // The lookup below depends on this registration.
  RegisterAudioComponents();
  const ComponentType* type = ComponentRegistry::Find("AudioSource");
  ASSERT_NE(type, nullptr);
  for (const char* field : {"volume", "loop", "playOnAwake"}) EXPECT_NE(type->FindField(field), nullptr) << field;

  AudioSource* source = MakeSource(4.0f, true);
  source->SetVolume(0.5f);
  source->Play();
  Frames(1);
  nlohmann::json dump = nlohmann::json::object();
  // Adds its keys to the object passed in. The clip appears by name, and the time is 0.25 after
  // the one frame.
  source->DumpState(dump);
  EXPECT_EQ(dump["clip"], "tune");
  EXPECT_FLOAT_EQ(dump["time"].get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(dump["volume"].get<float>(), 0.5f);
  EXPECT_EQ(dump["loop"], true);
  EXPECT_EQ(dump["playing"], true);
}

}  // namespace
}  // namespace engine
