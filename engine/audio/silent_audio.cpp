#include "engine/audio/audio.h"

namespace engine {

// Nothing reaches a device: the sources' own position, loop and volume are the whole state.
void SilentAudio::Play(const AudioSource&) {}
void SilentAudio::Stop(const AudioSource&) {}
void SilentAudio::Seek(const AudioSource&) {}
void SilentAudio::SetVolume(const AudioSource&) {}

}  // namespace engine
