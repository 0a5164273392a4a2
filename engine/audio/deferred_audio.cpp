/*
 * Opens an audio device on a worker thread and forwards calls to it once it is there. Until
 * FrameDone takes over the opened device, the playback calls do nothing.
 */
#include "engine/audio/audio.h"

namespace engine {

// The worker writes to this object's members, and destroying a joinable std::thread ends the
// program, so the thread is joined first.
DeferredAudio::~DeferredAudio() { WaitUntilOpened(); }

void DeferredAudio::Open(Opener opener) {
  if (worker.joinable() || opened) return;
  worker = std::thread([this, opener = std::move(opener)] {
    result = opener();
    // Pairs with the acquire load in FrameDone: once that sees true, `result` is completely
    // written and can be moved.
    opened.store(true, std::memory_order_release);
  });
}

void DeferredAudio::WaitUntilOpened() {
  if (worker.joinable()) worker.join();
}

void DeferredAudio::Play(const AudioSource& source) {
  if (device) device->Play(source);
}

void DeferredAudio::Stop(const AudioSource& source) {
  if (device) device->Stop(source);
}

void DeferredAudio::Seek(const AudioSource& source) {
  if (device) device->Seek(source);
}

void DeferredAudio::SetVolume(const AudioSource& source) {
  if (device) device->SetVolume(source);
}

void DeferredAudio::FrameDone(std::span<AudioSource* const> playing) {
  if (attached) {
    if (device) device->FrameDone(playing);
    return;
  }
  if (!opened.load(std::memory_order_acquire)) return;
  WaitUntilOpened();
  attached = true;
  device = std::move(result);
  // The opener may yield no device. `attached` is already set, so later frames do not try again.
  if (!device) return;
  // What would have been heard had the device been there from the start.
  for (AudioSource* source : playing) device->Play(*source);
}

}  // namespace engine
