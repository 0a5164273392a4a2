#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
AudioSystem* current = nullptr;
}

AudioSystem::AudioSystem(Engine& engine_, std::unique_ptr<AudioBackend> backend_)
    : engine(engine_), backend(std::move(backend_)), previous(current) {
  current = this;
  engine.AddSystem(this);
}

AudioSystem::~AudioSystem() {
  // A source may outlive the system; with its pointer cleared, a later Stop does not call back
  // into it.
  for (AudioSource* source : playing) source->system = nullptr;
  engine.RemoveSystem(this);
  if (current == this) current = previous;
}

AudioSystem* AudioSystem::Current() { return current; }

void AudioSystem::EndFrame() {
  float dt = engine.DeltaTime();
  // A source that reaches its end stops and leaves the list while it is walked: the next one
  // then stands where it stood.
  for (size_t i = 0; i < playing.size();) {
    AudioSource* source = playing[i];
    source->Advance(dt);
    if (i < playing.size() && playing[i] == source) ++i;
  }
  backend->FrameDone(playing);
}

void AudioSystem::Track(AudioSource* source) {
  if (std::find(playing.begin(), playing.end(), source) == playing.end()) playing.push_back(source);
}

void AudioSystem::Untrack(AudioSource* source) { std::erase(playing, source); }

}  // namespace engine
