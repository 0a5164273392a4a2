// The SDL2_mixer backend on SDL's dummy audio driver: the game's own clips open and play, and the
// header-read lengths agree with the decoder.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

TEST(SdlAudio, PlaysTheGameMusicOnTheDummyDevice) {
  Log::SetStderr(false);
  // This has to come before the device is opened, since SDL reads the driver name then; the last
  // argument overwrites a value already set.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  Engine engine{EngineOptions{{TRAPSTAGE_ASSETS_DIR}}};
  auto backend = OpenSdlAudio();
  ASSERT_NE(backend, nullptr) << log.Lines().back();
  AudioSystem audio(engine, std::move(backend));

  auto clips = Resources::LoadAllAudio("Sounds");
  ASSERT_FALSE(clips.empty());
  auto* source = GameObject::Create("music")->AddComponent<AudioSource>();
  for (auto& clip : clips) {
    Mix_Music* music = Mix_LoadMUS(clip->path().c_str());
    ASSERT_NE(music, nullptr) << clip->name() << ": " << Mix_GetError();
    // SDL_mixer works out the duration independently, so a wrong header reading shows up as more
    // than 10 ms of difference.
    EXPECT_NEAR(Mix_MusicDuration(music), clip->length(), 0.01) << clip->name();
    Mix_FreeMusic(music);

    source->SetClip(clip);
    source->SetLoop(true);
    // Starting half a second before the end makes the backend seek in each clip, with more left to
    // play than the single 0.02 s frame uses.
    source->SetTime(clip->length() - 0.5f);
    source->Play();
    EXPECT_EQ(Mix_PlayingMusic(), 1) << clip->name();
    source->SetVolume(0.5f);
    // A volume of -1 only queries the mixer and changes nothing.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    engine.Frame(0.02f);
  }
  source->Stop();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_FALSE(log.Contains("[warning]")) << log.Lines().back();
}

}  // namespace
}  // namespace engine
