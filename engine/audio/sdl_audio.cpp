#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace engine {

namespace {

class SdlAudio : public AudioBackend {
 public:
  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  ~SdlAudio() override {
    Mix_HaltMusic();
    for (auto& [path, music] : musics)
      if (music) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Play(const AudioSource& source) override {
    Mix_Music* music = MusicFor(*source.clip());
    if (!music) return;
    // The newest source takes the single music stream.
    owner = &source;
    if (Mix_FadeInMusicPos(music, source.loop() ? -1 : 1, 0, source.time()) != 0) {
      Log::Warning("cannot play \"" + source.clip()->name() + "\": " + Mix_GetError());
      owner = nullptr;
      return;
    }
    SetVolume(source);
  }

  void Stop(const AudioSource& source) override {
    if (owner != &source) return;
    Mix_HaltMusic();
    owner = nullptr;
  }

  void Seek(const AudioSource& source) override {
    if (owner == &source) Mix_SetMusicPosition(source.time());
  }

  void SetVolume(const AudioSource& source) override {
    if (owner == &source) Mix_VolumeMusic(static_cast<int>(std::lround(source.volume() * MIX_MAX_VOLUME)));
  }

 private:
  // Decoded streams by file, opened on first use; a file that fails is reported once.
  Mix_Music* MusicFor(const AudioClip& clip) {
    std::string key = clip.path().string();
    auto it = musics.find(key);
    if (it != musics.end()) return it->second;
    Mix_Music* music = Mix_LoadMUS(key.c_str());
    if (!music) Log::Warning("cannot open music \"" + key + "\": " + Mix_GetError());
    musics.emplace(key, music);
    return music;
  }

  std::map<std::string, Mix_Music*> musics;
  const AudioSource* owner = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("no audio: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    Log::Warning(std::string("no audio device: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlAudio>();
}

}  // namespace engine
