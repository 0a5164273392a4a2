/*
 * Tests the background music controller on real audio components, stepped in fixed 0.02 s frames.
 * Each case first writes its WAV clips and two empty scenes to a private asset root, then loads a
 * scene, adds a music object and runs one frame, after which the audio source shows which clip was
 * chosen, where it started and how loud it is. In the menu scene one particular clip is expected,
 * while in the other scene clip and start position are random, so those cases repeat over fixed
 * seeds and judge the spread of the results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/menus/music_controller.h"
#include "tests/audio/wav_writer.h"
#include "tests/support/game_harness.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using engine::AudioSource;

constexpr float kDt = 0.02f;

struct Clip {
  const char* name;
  int seconds;
};

/// The music tests bring their own asset root (a "Sounds" folder and two empty scenes) and
/// search nothing else, so the folder holds exactly the clips a case names.
class MusicTest : public ::testing::Test {
 protected:
  // Must run before Start, which needs the scene files written here once the asset roots have been
  // replaced.
  void UseClips(const std::vector<Clip>& clips) {
    root = h.DataDir() / "music_assets";
    fs::create_directories(root / "Sounds");
    fs::create_directories(root / "scenes");
    for (const char* scene : {"MainMenu", "Stage4"}) std::ofstream(root / "scenes" / (std::string(scene) + ".json")) << R"({"objects": []})";
    for (const Clip& c : clips) {
      testing_support::WavSpec spec;
      // At 1000 frames per second a clip's length is simply its seconds times 1000 (20 s gives
      // 20000 frames), and even a 60 s file stays small.
      spec.rate = 1000;
      spec.frames = static_cast<uint32_t>(c.seconds * 1000);
      testing_support::WriteWav(root / "Sounds" / (std::string(c.name) + ".wav"), spec);
    }
    h.Engine().Assets().SetRoots({root});
  }

  /// Loads `scene`, adds a music object and runs its first frame.
  MusicController& Start(const std::string& scene, float minTime = 0, float maxTime = 30, bool withSource = true) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns a reference.
    EXPECT_TRUE(h.LoadScene(scene));
    engine::GameObject* o = engine::GameObject::Create("Music");
    AudioSource* source = o->AddComponent<AudioSource>();
    // With play-on-awake off, a source found playing was started by the controller and not by
    // itself.
    source->SetPlayOnAwake(false);
    MusicController* music = o->AddComponent<MusicController>();
    // Without a source only the controller's field stays unset; the component still exists, so
    // Source() can show that nothing touched it. The fields are filled in before the step, because
    // the first frame already acts on them.
    if (withSource) music->audioSource = source;
    music->minTime = minTime;
    music->maxTime = maxTime;
    h.Step();
    return *music;
  }

  static AudioSource& Source() { return *engine::GameObject::Find("Music")->GetComponent<AudioSource>(); }

  GameHarness h{[] {
    HarnessOptions o;
    o.dt = kDt;
    return o;
  }()};
  fs::path root;
};

// The wanted clip sorts between the two others, so taking the first or the last clip of the folder
// would fail here.
TEST_F(MusicTest, TheMenuPlaysItsOwnClipFromTheStartLoopingAndFading) {
  UseClips({{"a_theme", 20}, {"game_main", 10}, {"z_theme", 20}});
  MusicController& music = Start("MainMenu");
  EXPECT_EQ(music.Musics().size(), 3u);
  AudioSource& source = Source();
  ASSERT_TRUE(source.clip());
  EXPECT_EQ(source.clip()->name(), "game_main");
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(source.loop());
  // One frame of playback since the start position 0.
  EXPECT_NEAR(source.time(), kDt, 1e-4);
}

// In these cases the highest start is the smaller of maxTime and one second before the clip's end:
// 19 for a 20 s clip, 30 for a 60 s clip with maxTime 30.
struct StartCase {
  const char* name;
  int clipSeconds;
  float minTime;
  float maxTime;
  float low;   // lowest start position allowed
  float high;  // highest start position allowed
};

class MusicStartTest : public MusicTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MusicStartTest, OtherScenesStartTheirClipAtARandomPointWithinTheBounds) {
  const StartCase& c = GetParam();
  UseClips({{"only", c.clipSeconds}});
  float lowest = 1e9f, highest = -1e9f;
  for (int seed = 1; seed <= 40; ++seed) {
    engine::Random::InitState(seed);
    Start("Stage4", c.minTime, c.maxTime);
    ASSERT_TRUE(Source().clip());
    EXPECT_EQ(Source().clip()->name(), "only");
    // Start has already played one frame, so that frame is taken off to get back to the start
    // position.
    float start = Source().time() - kDt;
    lowest = std::min(lowest, start);
    highest = std::max(highest, start);
  }
  EXPECT_GE(lowest, c.low - 1e-3f);
  EXPECT_LE(highest, c.high + 1e-3f);
  // Forty draws cover most of the range, so a fixed start position would show.
  EXPECT_LT(lowest, c.low + (c.high - c.low) * 0.25f);
  // For the bounds 5 to 19 a quarter of the range is 3.5, so the lowest draw must lie below 8.5
  // and the highest above 15.5.
  EXPECT_GT(highest, c.high - (c.high - c.low) * 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Bounds, MusicStartTest,
                         ::testing::Values(StartCase{"TwentySecondClip", 20, 0, 30, 0, 19},
                                           StartCase{"LongClipCappedByMaxTime", 60, 0, 30, 0, 30},
                                           StartCase{"RaisedMinimum", 20, 5, 30, 5, 19}),
                         [](const auto& info) { return std::string(info.param.name); });

// The menu's clip is an ordinary candidate here, so all three names must turn up within the thirty
// seeds.
TEST_F(MusicTest, OtherScenesPickAnyOfTheClipsAtRandom) {
  UseClips({{"a_theme", 20}, {"game_main", 20}, {"z_theme", 20}});
  std::set<std::string> picked;
  for (int seed = 1; seed <= 30; ++seed) {
    engine::Random::InitState(seed);
    Start("Stage4");
    ASSERT_TRUE(Source().clip());
    picked.insert(Source().clip()->name());
  }
  EXPECT_EQ(picked, (std::set<std::string>{"a_theme", "game_main", "z_theme"}));
}

struct SilentCase {
  const char* name;
  const char* scene;
  std::vector<Clip> clips;
  bool withSource;
};

class MusicSilentTest : public MusicTest, public ::testing::WithParamInterface<SilentCase> {};

// A missing piece is not an error: the clip stays unset and the log free of errors. In the menu
// another clip in the folder does not stand in for the missing one.
TEST_P(MusicSilentTest, MissingPiecesLeaveTheSceneSilent) {
  const SilentCase& c = GetParam();
  UseClips(c.clips);
  Start(c.scene, 0, 30, c.withSource);
  EXPECT_FALSE(Source().isPlaying());
  EXPECT_FALSE(Source().clip());
  EXPECT_EQ(h.Log().CountLevel(engine::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Silence, MusicSilentTest,
                         ::testing::Values(SilentCase{"MenuClipMissing", "MainMenu", {{"stage_theme", 20}}, true},
                                           SilentCase{"EmptyFolder", "Stage4", {}, true},
                                           SilentCase{"NoSource", "Stage4", {{"stage_theme", 20}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Start has run frame 1, so 49 more make 50 frames, or 1 s of the 2 s fade, which is half of 0.5.
// Another 50 reach the target, and the last five show that the volume stops there.
TEST_F(MusicTest, FadeRisesLinearlyFromTheFirstFrameToTheTargetVolume) {
  UseClips({{"game_main", 10}});
  Start("MainMenu");  // fadeDuration 2 s, targetVolume 0.5, 0.02 s frames
  EXPECT_NEAR(Source().volume(), 0.5f * kDt / 2, 1e-5) << "the first step runs in the frame playback starts";
  h.Step(49);
  EXPECT_NEAR(Source().volume(), 0.25f, 1e-4);
  h.Step(50);
  EXPECT_NEAR(Source().volume(), 0.5f, 1e-4);
  h.Step(5);
  EXPECT_FLOAT_EQ(Source().volume(), 0.5f);
}

// Builds the object by hand instead of calling Start, since fade and target must be set before the
// first frame, which Start runs itself.
TEST_F(MusicTest, ZeroFadeDurationPlaysAtTheTargetVolumeAtOnce) {
  UseClips({{"game_main", 10}});
  EXPECT_TRUE(h.LoadScene("MainMenu"));
  engine::GameObject* o = engine::GameObject::Create("Music");
  AudioSource* source = o->AddComponent<AudioSource>();
  MusicController* music = o->AddComponent<MusicController>();
  music->audioSource = source;
  music->fadeDuration = 0;
  music->targetVolume = 0.8f;
  h.Step();
  EXPECT_FLOAT_EQ(source->volume(), 0.8f);
}

}  // namespace
}  // namespace game::test
