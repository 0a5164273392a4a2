// Clip lengths from file headers, and finding clips in the asset roots.
#include <gtest/gtest.h>

#include "../platform/temp_dir.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "wav_writer.h"

namespace engine {
namespace {

using testing_support::TempDir;
using testing_support::WavSpec;
using testing_support::WriteFile;
using testing_support::WriteWav;

TEST(AudioClipLoad, WavLengthFromFormatAndData) {
  struct Case {
    WavSpec spec;
    float seconds;
  };
  // The fourth number counts frames, not samples: 4000 stereo frames at 8000 Hz last 0.5 s. In the
  // last row the 7-byte chunk takes 8 bytes in the file, since RIFF pads chunks to even sizes; a
  // reader that skips just 7 would miss the data chunk.
  const Case cases[] = {
      {{22050, 1, 16, 44100, 0}, 2.0f},
      {{8000, 2, 8, 4000, 0}, 0.5f},
      {{44100, 2, 16, 11025, 0}, 0.25f},
      {{11025, 1, 16, 11025, 7}, 1.0f},  // odd-sized chunk before the data
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Each case overwrites the same path, so Load has to read the file anew every time.
    WriteWav(dir / "tone.wav", c.spec);
    auto clip = AudioClip::Load(dir / "tone.wav");
    EXPECT_FLOAT_EQ(clip->length(), c.seconds) << c.spec.rate << " Hz, " << c.spec.channels << " ch";
    EXPECT_EQ(clip->name(), "tone");
  }
}

TEST(AudioClipLoad, GeneratedMusicHasItsLength) {
  // Lengths as written by scripts/make_sounds: beats times beat length.
  struct Case {
    const char* file;
    float seconds;
  };
  // A change of beats or tempo in the generator has to be repeated here; the check allows 10 ms
  // either way.
  const Case cases[] = {{"game_main.ogg", 8.0f}, {"stage_meadow.ogg", 6.4f}, {"stage_caves.ogg", 8.7f}};
  for (const Case& c : cases) {
    auto clip = AudioClip::Load(std::filesystem::path(TRAPSTAGE_ASSETS_DIR) / "Sounds" / c.file);
    EXPECT_NEAR(clip->length(), c.seconds, 0.01f) << c.file;
  }
}

TEST(AudioClipLoad, BadFilesNameTheFile) {
  TempDir dir;
  // A well-formed header with nothing behind it: the size 4 covers just the "WAVE" tag.
  std::string riffNoData = "RIFF";
  testing_support::PutU32(riffNoData, 4);
  riffNoData += "WAVE";
  // A complete Ogg page by hand: 4 + 22 + 1 = 27 header bytes, the last saying there is one
  // segment, then its length 0x13 = 19, which is "OpusHead" (8) plus 11 zeros. The container is
  // valid, so the refusal has to come from the codec inside.
  std::string opusPage = "OggS";
  opusPage.append(22, '\0');
  opusPage += '\x01';
  opusPage += '\x13';
  opusPage += "OpusHead";
  opusPage.append(11, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"empty.wav", "", "neither a WAV nor an Ogg Vorbis file"},
      {"notes.ogg", "just some text here", "neither a WAV nor an Ogg Vorbis file"},
      {"nodata.wav", riffNoData, "WAV file without a data chunk"},
      {"opus.ogg", opusPage, "not an Ogg Vorbis stream"},
      {"short.ogg", "OggS\0\0", "truncated Ogg file"},
  };
  for (const Case& c : cases) {
    WriteFile(dir / c.name, c.bytes);
    try {
      AudioClip::Load(dir / c.name);
      // ADD_FAILURE does not leave the test, so the remaining files are still tried.
      ADD_FAILURE() << c.name << " loaded";
    } catch (const std::runtime_error& e) {
      // The whole text is compared, so the full path must come first and nothing may follow the
      // reason.
      EXPECT_EQ(std::string(e.what()), (dir / c.name).string() + ": " + c.error);
    }
  }
  EXPECT_THROW(AudioClip::Load(dir / "missing.ogg"), std::runtime_error);
}

// Two asset roots: `first` is searched before `second`.
class ResourcesTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the engine is given its roots before the
  // Sounds folders exist.
  ResourcesTest() {
    Log::SetStderr(false);
    std::filesystem::create_directories(first / "Sounds");
    std::filesystem::create_directories(second / "Sounds");
  }
  // At 8000 Hz the length is frames / 8000: 4000 frames make half a second.
  void Wav(const TempDir& root, const std::string& relative, uint32_t frames) {
    WriteWav(root / relative, {8000, 1, 8, frames, 0});
  }
  static std::vector<std::string> Names(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    std::vector<std::string> names;
    for (auto& c : clips) names.push_back(c->name());
    return names;
  }

  // Declared before the engine because its initializer reads both paths; this order also removes
  // the folders only after the engine is gone.
  TempDir first, second;
  Engine engine{EngineOptions{{first.path.string(), second.path.string()}}};
  LogCapture log;
};

TEST_F(ResourcesTest, FolderListsEveryClipSortedWithTheFirstRootWinning) {
  Wav(first, "Sounds/zeta.wav", 8000);
  Wav(first, "Sounds/alpha.wav", 4000);
  Wav(second, "Sounds/alpha.wav", 16000);  // hidden by the first root's
  Wav(second, "Sounds/mid.wav", 8000);
  WriteFile(first / "Sounds/readme.txt", "not a clip");
  Wav(first, "Sounds/nested/deep.wav", 8000);  // only the folder itself counts
  WriteFile(first / "Sounds/broken.ogg", "garbage");

  auto clips = Resources::LoadAllAudio("Sounds");
  EXPECT_EQ(Names(clips), (std::vector<std::string>{"alpha", "mid", "zeta"}));
  // Tells which alpha won: the first root's has 4000 frames (0.5 s), the second's 16000 (2 s).
  EXPECT_FLOAT_EQ(clips[0]->length(), 0.5f);
  // A broken file is logged and left out; it does not spoil the rest of the list.
  EXPECT_TRUE(log.Contains("broken.ogg: neither a WAV nor an Ogg Vorbis file"));
  EXPECT_TRUE(Resources::LoadAllAudio("Nothing").empty());
}

// A stage load lists the music folder and looks up its clip; the run does each once, and new
// roots are read afresh.
TEST_F(ResourcesTest, FolderAndClipsAreReadOncePerRunAndAgainForNewRoots) {
  Wav(first, "Sounds/alpha.wav", 8000);
  EXPECT_EQ(Names(Resources::LoadAllAudio("Sounds")), (std::vector<std::string>{"alpha"}));
  // The miss is remembered as well: beta.wav is written next, yet the lookup after that still
  // finds nothing.
  EXPECT_EQ(Resources::LoadAudio("Sounds/beta"), nullptr);
  Wav(second, "Sounds/beta.wav", 8000);
  EXPECT_EQ(Names(Resources::LoadAllAudio("Sounds")), (std::vector<std::string>{"alpha"}));
  EXPECT_EQ(Resources::LoadAudio("Sounds/beta"), nullptr);
  // Setting roots drops both the remembered list and the remembered miss. With only the second
  // root left, alpha disappears and beta is found.
  engine.Assets().SetRoots({second.path});
  EXPECT_EQ(Names(Resources::LoadAllAudio("Sounds")), (std::vector<std::string>{"beta"}));
  EXPECT_NE(Resources::LoadAudio("Sounds/beta"), nullptr);
}

TEST_F(ResourcesTest, SinglePathWithOrWithoutExtension) {
  Wav(second, "Sounds/theme.wav", 12000);
  Wav(second, "Sounds/both.wav", 8000);
  WriteWav(second / "Sounds/both.ogg", {8000, 1, 8, 8000, 0});  // a WAV under another name: .ogg is tried first
  ASSERT_NE(Resources::LoadAudio("Sounds/theme"), nullptr);
  EXPECT_FLOAT_EQ(Resources::LoadAudio("Sounds/theme")->length(), 1.5f);
  ASSERT_NE(Resources::LoadAudio("Sounds/theme.wav"), nullptr);
  // The file holds WAV data and still loads, so the format is told from the content and not from
  // the extension.
  EXPECT_EQ(Resources::LoadAudio("Sounds/both")->path().extension(), ".ogg");
  EXPECT_EQ(Resources::LoadAudio("Sounds/missing"), nullptr);
  // An extension that is given is taken literally; theme.wav does not stand in for it.
  EXPECT_EQ(Resources::LoadAudio("Sounds/theme.ogg"), nullptr);
  EXPECT_FALSE(log.Contains("[error]"));
}

TEST_F(ResourcesTest, PathsStayInsideTheRoots) {
  // Both files really exist, so the empty results below come from refusing the path and not from a
  // missing file.
  Wav(first, "outside.wav", 8000);
  Wav(first, "Sounds/inside.wav", 8000);
  std::string absolute = (first / "Sounds/inside").string();
  EXPECT_EQ(Resources::LoadAudio("Sounds/../outside"), nullptr);
  EXPECT_EQ(Resources::LoadAudio(absolute), nullptr);
  EXPECT_TRUE(Resources::LoadAllAudio("Sounds/..").empty());
  EXPECT_TRUE(Resources::LoadAllAudio(first.path.string() + "/Sounds").empty());
}

TEST(ResourcesBuiltIn, MusicFolderHasTheMenuClipAndOthers) {
  Engine engine{EngineOptions{{TRAPSTAGE_ASSETS_DIR}}};
  auto clips = Resources::LoadAllAudio("Sounds");
  // The ASSERT keeps the loop below from passing on an empty or nearly empty list.
  ASSERT_GE(clips.size(), 3u);
  ASSERT_NE(Resources::LoadAudio("Sounds/game_main"), nullptr);
  for (auto& clip : clips) {
    EXPECT_GT(clip->length(), 2.0f) << clip->name();
    EXPECT_LT(std::filesystem::file_size(clip->path()), 300u * 1024) << clip->name();
  }
}

}  // namespace
}  // namespace engine
