#pragma once
// A scene's background music: the menu's own clip from its start, or a random clip of the
// "Sounds" folder from a random point elsewhere; it loops and fades in from silence.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace game {

/// Lives with its scene. Silent, without a log line, when the source is unset, the menu clip
/// is missing or the folder holds no clip. Main thread only.
class MusicController : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  std::string mainMenuMusicName = "game_main";
  std::string mainMenuSceneName = "MainMenu";
  /// Bounds of the random start position in other scenes, in seconds.
  float minTime = 0;
  float maxTime = 30;
  /// Volume at the end of the fade-in (0..1), reached after fadeDuration seconds of game time.
  float targetVolume = 0.5f;
  float fadeDuration = 2;

  /// Picks the clip and start position, starts looping playback at volume 0 and the fade-in.
  void Start() override;

  /// The clips of "Sounds" loaded at start.
  const std::vector<std::shared_ptr<engine::AudioClip>>& Musics() const { return musics; }

  static void Describe(engine::TypeBuilder<MusicController>& b);

 private:
  engine::Routine FadeInMusic();

  std::vector<std::shared_ptr<engine::AudioClip>> musics;
};

}  // namespace game
