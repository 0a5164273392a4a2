#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cmath>
#include <map>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// SDL2_mixer is loaded when a device opens, not when the game starts: it brings some sixty
// libraries (MIDI and tracker players, codecs, sound servers) whose start-up a headless run
// never needs, and which a windowed one loads beside its first frames.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

struct Mixer {
  decltype(&Mix_Init) Init;
  decltype(&Mix_Quit) Quit;
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_LoadMUS) LoadMUS;
  decltype(&Mix_FreeMusic) FreeMusic;
  decltype(&Mix_FadeInMusicPos) FadeInMusicPos;
  decltype(&Mix_HaltMusic) HaltMusic;
  decltype(&Mix_SetMusicPosition) SetMusicPosition;
  decltype(&Mix_VolumeMusic) VolumeMusic;
};

// The library's functions, loaded once (the library stays for the run); empty when it is
// missing, with the reason in `failure`.
std::optional<Mixer> LoadMixer(std::string& failure) {
  void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    failure = dlerror();
    return std::nullopt;
  }
  Mixer m{};
  bool found = true;
  auto bind = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    if (!function) {
      failure = std::string(kMixerLibrary) + " has no " + name;
      found = false;
    }
  };
  bind(m.Init, "Mix_Init");
  bind(m.Quit, "Mix_Quit");
  bind(m.OpenAudio, "Mix_OpenAudio");
  bind(m.CloseAudio, "Mix_CloseAudio");
  bind(m.LoadMUS, "Mix_LoadMUS");
  bind(m.FreeMusic, "Mix_FreeMusic");
  bind(m.FadeInMusicPos, "Mix_FadeInMusicPos");
  bind(m.HaltMusic, "Mix_HaltMusic");
  bind(m.SetMusicPosition, "Mix_SetMusicPosition");
  bind(m.VolumeMusic, "Mix_VolumeMusic");
  if (!found) return std::nullopt;
  return m;
}

class SdlAudio : public AudioBackend {
 public:
  explicit SdlAudio(const Mixer& library) : mix(library) {}
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  ~SdlAudio() override {
    mix.HaltMusic();
    for (auto& [path, music] : musics)
      if (music) mix.FreeMusic(music);
    mix.CloseAudio();
    mix.Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Play(const AudioSource& source) override {
    Mix_Music* music = MusicFor(*source.clip());
    if (!music) return;
    // The newest source takes the single music stream.
    owner = &source;
    if (mix.FadeInMusicPos(music, source.loop() ? -1 : 1, 0, source.time()) != 0) {
      Log::Warning("cannot play \"" + source.clip()->name() + "\": " + Mix_GetError());
      owner = nullptr;
      return;
    }
    SetVolume(source);
  }

  void Stop(const AudioSource& source) override {
    if (owner != &source) return;
    mix.HaltMusic();
    owner = nullptr;
  }

  void Seek(const AudioSource& source) override {
    if (owner == &source) mix.SetMusicPosition(source.time());
  }

  void SetVolume(const AudioSource& source) override {
    if (owner == &source) mix.VolumeMusic(static_cast<int>(std::lround(source.volume() * MIX_MAX_VOLUME)));
  }

 private:
  // Decoded streams by file, opened on first use; a file that fails is reported once.
  Mix_Music* MusicFor(const AudioClip& clip) {
    std::string key = clip.path().string();
    auto it = musics.find(key);
    if (it != musics.end()) return it->second;
    Mix_Music* music = mix.LoadMUS(key.c_str());
    if (!music) Log::Warning("cannot open music \"" + key + "\": " + Mix_GetError());
    musics.emplace(key, music);
    return music;
  }

  const Mixer& mix;
  std::map<std::string, Mix_Music*> musics;
  const AudioSource* owner = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudio() {
  static std::string failure;
  static const std::optional<Mixer> mix = LoadMixer(failure);
  if (!mix) {
    Log::Warning("no audio: " + failure);
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("no audio: ") + SDL_GetError());
    return nullptr;
  }
  mix->Init(MIX_INIT_OGG);
  if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    Log::Warning(std::string("no audio device: ") + Mix_GetError());
    mix->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlAudio>(*mix);
}

}  // namespace engine
