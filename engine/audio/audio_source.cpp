/*
 * Playback state of an audio source: clip, position, volume and loop live here, and the backend is
 * told of changes only while the source plays under a system. Play joins the current system's list
 * and Halt leaves it. Advance moves the position by frame time, so playback runs on and ends by
 * itself even when the backend makes no sound.
 */
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Stopping comes first, so the backend gets its Stop while the source still holds the old clip.
  Stop();
  clipRef = std::move(clip);
}

void AudioSource::SetTime(float seconds) {
  float length = clipRef ? clipRef->length() : 0;
  // Written as a negation so that NaN lands here too, along with zero and negative times.
  if (!(seconds > 0)) {
    position = 0;
  } else if (length > 0 && seconds >= length) {
    // Wraps whether or not the source loops: 7 seconds into a 3 second clip becomes 1.
    position = std::fmod(seconds, length);
  } else {
    position = seconds;
  }
  if (playing && system) system->Backend().Seek(*this);
}

void AudioSource::SetVolume(float value) {
  volumeLevel = math::Clamp01(value);
  if (playing && system) system->Backend().SetVolume(*this);
}

void AudioSource::SetLoop(bool value) {
  if (looping == value) return;
  looping = value;
  // The device takes the loop setting when playback starts.
  if (playing && system) system->Backend().Play(*this);
}

void AudioSource::Play() {
  if (!clipRef) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on \"" + name() + "\" cannot play while disabled or inactive");
    return;
  }
  AudioSystem* target = AudioSystem::Current();
  if (!target) return;
  // A source is tracked by one system at a time. Halt, unlike Stop, keeps the position for the new
  // one.
  if (system && system != target) Halt();
  volumeLevel = math::Clamp01(volumeLevel);  // scene files set the field directly
  playing = true;
  system = target;
  system->Track(this);
  system->Backend().Play(*this);
}

void AudioSource::Stop() {
  Halt();
  position = 0;
}

void AudioSource::Halt() {
  if (system) {
    if (playing) system->Backend().Stop(*this);
    system->Untrack(this);
    system = nullptr;
  }
  playing = false;
}

void AudioSource::Advance(float dt) {
  if (!playing || !clipRef) return;
  float length = clipRef->length();
  position += dt;
  if (position < length) return;
  if (looping && length > 0) {
    // Keeps the overshoot: a 2 second clip that reaches 2.5 goes on from 0.5.
    position = std::fmod(position, length);
  } else {
    Stop();
  }
}

void AudioSource::OnEnable() {
  if (playOnAwakeFlag) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::DumpState(nlohmann::json& out) const {
  out["clip"] = clipRef ? clipRef->name() : std::string();
  out["time"] = position;
  out["volume"] = volumeLevel;
  out["loop"] = looping;
  out["playing"] = playing;
}

void AudioSource::Describe(TypeBuilder<AudioSource>& b) {
  b.Field("volume", &AudioSource::volumeLevel).Field("loop", &AudioSource::looping).Field("playOnAwake", &AudioSource::playOnAwakeFlag);
}

void RegisterAudioComponents() { ComponentRegistry::Register<AudioSource>("AudioSource"); }

}  // namespace engine
