#pragma once
// Sound for the game: clips found in the asset roots, sources that play them, and the system that
// keeps playback positions moving with the frames and hands playback to a device backend.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_system.h"

namespace engine {

class Engine;
template <class T>
class TypeBuilder;

/// A sound file known by name and length. Loading reads only the file's headers; the device
/// backend decodes it when it first plays.
class AudioClip {
 public:
  AudioClip(std::string name, std::filesystem::path file, float lengthSeconds)
      : clipName(std::move(name)), file(std::move(file)), seconds(lengthSeconds) {}

  /// A clip for a WAV (PCM) or Ogg Vorbis file, named after the file's stem. Throws
  /// std::runtime_error naming the file when it cannot be read or is neither format.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file);

  const std::string& name() const { return clipName; }
  /// Duration in seconds.
  float length() const { return seconds; }
  const std::filesystem::path& path() const { return file; }

 private:
  std::string clipName;
  std::filesystem::path file;
  float seconds;
};

/// Clips by path relative to the asset roots of the current engine (Engine::Current().Assets()).
struct Resources {
  /// Every .ogg and .wav clip directly in `folder` of any root, sorted by name; for one name, the
  /// first root wins. Unreadable files are skipped with an error line. The folder is listed and its
  /// clips read once per run.
  static std::vector<std::shared_ptr<AudioClip>> LoadAllAudio(const std::string& folder);
  /// The clip at `path` ("Sounds/game_main"; ".ogg" or ".wav" may be given or is tried in that
  /// order in each root); null when there is none, or with an error line when it is unreadable.
  /// Looked up and read once per run.
  static std::shared_ptr<AudioClip> LoadAudio(const std::string& path);
};

class AudioSource;
class AudioSystem;

/// The device side of playback. Sources keep their own position; a backend only makes the sound.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts, or restarts, the source's clip at its time, volume and loop setting.
  virtual void Play(const AudioSource& source) = 0;
  virtual void Stop(const AudioSource& source) = 0;
  /// The playing source's time was set.
  virtual void Seek(const AudioSource& source) = 0;
  /// The playing source's volume changed.
  virtual void SetVolume(const AudioSource& source) = 0;
  /// End of a frame, with the playing sources in the order they started.
  virtual void FrameDone(std::span<AudioSource* const> /*playing*/) {}
};

/// Headless backend: no device and no sound; positions still move with the frames.
class SilentAudio : public AudioBackend {
 public:
  void Play(const AudioSource& source) override;
  void Stop(const AudioSource& source) override;
  void Seek(const AudioSource& source) override;
  void SetVolume(const AudioSource& source) override;
};

/// A device backend opened on a worker thread, so that no frame waits for the sound system
/// (loading the mixer and probing the drivers takes tens of milliseconds; the app starts it once
/// its first frame is on screen). Until the device is there playback is silent and sources keep
/// their positions; at the end of the frame in which it arrives, every playing source starts on
/// it from its position. When none opens, playback stays silent.
class DeferredAudio : public AudioBackend {
 public:
  using Opener = std::function<std::unique_ptr<AudioBackend>()>;
  /// `partingWait` bounds how long the destructor waits for the device to finish opening and to
  /// close.
  explicit DeferredAudio(std::chrono::milliseconds partingWait = std::chrono::milliseconds(1000))
      : partingWait(partingWait) {}
  /// Lets an opening under way finish and closes the device, on a thread of their own, waiting
  /// for them at most `partingWait`: a driver stuck longer is left to the end of the process, with
  /// a warning line, so that a quit never hangs on the sound device.
  ~DeferredAudio() override;
  DeferredAudio(const DeferredAudio&) = delete;
  DeferredAudio& operator=(const DeferredAudio&) = delete;

  /// Starts `opener` on a worker thread (once). Whatever else it initialises must be safe to
  /// start beside the main thread's work.
  void Open(Opener opener);
  /// Blocks until the opening has finished.
  void WaitUntilOpened();
  /// The same for at most `bound`; false when the opening is still under way.
  bool WaitUntilOpened(std::chrono::milliseconds bound);
  /// The device backend, once attached by FrameDone; null before that or when none opened.
  AudioBackend* Device() const { return device.get(); }

  void Play(const AudioSource& source) override;
  void Stop(const AudioSource& source) override;
  void Seek(const AudioSource& source) override;
  void SetVolume(const AudioSource& source) override;
  void FrameDone(std::span<AudioSource* const> playing) override;

 private:
  // What the worker hands over; shared with it, as it may outlive this object (see the destructor).
  struct Opening {
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<bool> opened{false};
    std::unique_ptr<AudioBackend> result;  // written by the worker before `opened`
  };
  std::shared_ptr<Opening> opening = std::make_shared<Opening>();
  std::thread worker;
  std::unique_ptr<AudioBackend> device;  // main thread only
  bool attached = false;
  std::chrono::milliseconds partingWait;
};

/// SDL2_mixer backend on the default output device, streaming each clip as music: one source is
/// audible at a time (the one that started last; others keep their position silently).
/// Null, with a warning line, when no device can be opened.
std::unique_ptr<AudioBackend> OpenSdlAudio();

/// Plays one clip. The position advances by each frame's duration while playing; at the end of
/// the clip it wraps when looping, otherwise playback stops and the position returns to 0.
/// Designer fields: "volume", "loop", "playOnAwake".
class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip() const { return clipRef; }
  /// Changing the clip stops playback and rewinds.
  void SetClip(std::shared_ptr<AudioClip> clip);

  /// Playback position in seconds.
  float time() const { return position; }
  /// Negative positions become 0; positions past the end wrap into the clip.
  void SetTime(float seconds);

  float volume() const { return volumeLevel; }
  /// Clamped to 0..1.
  void SetVolume(float value);
  bool loop() const { return looping; }
  void SetLoop(bool value);
  /// Starts playing whenever the source becomes enabled and active.
  bool playOnAwake() const { return playOnAwakeFlag; }
  void SetPlayOnAwake(bool value) { playOnAwakeFlag = value; }

  /// Plays the clip from the current position. Without a clip or an audio system it does
  /// nothing; an inactive or disabled source logs a warning instead.
  void Play();
  /// Stops and rewinds to 0.
  void Stop();
  bool isPlaying() const { return playing; }

  /// Moves the position by `dt` seconds; called by the AudioSystem each frame while playing.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  /// Adds clip, time, volume, loop and playing.
  void DumpState(nlohmann::json& out) const override;

  static void Describe(TypeBuilder<AudioSource>& b);

 private:
  friend class AudioSystem;
  void Halt();

  std::shared_ptr<AudioClip> clipRef;
  float position = 0;
  float volumeLevel = 1;
  bool looping = false;
  bool playOnAwakeFlag = true;
  bool playing = false;
  AudioSystem* system = nullptr;  // set while playing
};

/// Joins the engine's frame on construction: at EndFrame every playing source advances by the
/// frame's duration. The newest AudioSystem is the one sources play through.
class AudioSystem : public EngineSystem {
 public:
  AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void EndFrame() override;

  AudioBackend& Backend() { return *backend; }
  /// The system sources play through, or null.
  static AudioSystem* Current();

 private:
  friend class AudioSource;
  void Track(AudioSource* source);
  void Untrack(AudioSource* source);

  Engine& engine;
  std::unique_ptr<AudioBackend> backend;
  std::vector<AudioSource*> playing;
  AudioSystem* previous = nullptr;
};

/// Registers AudioSource.
void RegisterAudioComponents();

}  // namespace engine
