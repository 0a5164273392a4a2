/*
 * Starts a scene's looping music and fades it in. Start picks the clip and position, readies the
 * source at volume 0 and launches FadeInMusic; each early return leaves both playback and fade
 * unstarted.
 */
#include "game/menus/music_controller.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/core/step_over_time.h"

namespace game {

void MusicController::Describe(engine::TypeBuilder<MusicController>& b) {
  b.Field("audioSource", &MusicController::audioSource)
      .Field("mainMenuMusicName", &MusicController::mainMenuMusicName)
      .Field("mainMenuSceneName", &MusicController::mainMenuSceneName)
      .Field("minTime", &MusicController::minTime)
      .Field("maxTime", &MusicController::maxTime)
      .Field("targetVolume", &MusicController::targetVolume)
      .Field("fadeDuration", &MusicController::fadeDuration);
}

void MusicController::Start() {
  // Loaded before the source check, so Musics() is filled even when no source is set.
  musics = engine::Resources::LoadAllAudio("Sounds");
  engine::AudioSource* source = audioSource.Get();
  if (!source) return;

  float startTime = 0;
  if (engine::SceneManager::GetActiveSceneName() == mainMenuSceneName) {
    auto clip = engine::Resources::LoadAudio("Sounds/" + mainMenuMusicName);
    if (!clip) return;
    source->SetClip(std::move(clip));
  } else {
    if (musics.empty()) return;
    const auto& clip = musics[engine::Random::Range(0, static_cast<int>(musics.size()))];
    source->SetClip(clip);
    // The cap is one second before the clip's end: with the default bounds a 20 s clip starts
    // between 0 and 19 s, a 60 s clip between 0 and 30 s.
    float upper = std::min(maxTime, clip->length() - 1);
    // A clip shorter than minTime + 1 s turns the bounds round; the start still lies between them.
    auto [low, high] = std::minmax(minTime, upper);
    startTime = engine::Random::Range(low, high);
  }
  source->SetTime(startTime);
  // Set before Play, so nothing sounds at the source's earlier volume ahead of the first fade
  // step.
  source->SetVolume(0);
  source->SetLoop(true);
  source->Play();
  StartCoroutine(FadeInMusic());
}

engine::Routine MusicController::FadeInMusic() {
  // With the default target of 0.5, t = 0.5 gives volume 0.25.
  engine::Routine fading = StepOverTime(fadeDuration, [this](float t) { audioSource->SetVolume(targetVolume * t); });
  co_await fading;
  audioSource->SetVolume(targetVolume);
}

}  // namespace game
