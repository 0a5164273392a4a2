/*
 * Opens an audio backend on a worker thread and forwards calls to it once it is attached. The
 * worker leaves its result in the shared `opening` state and raises `opened`; FrameDone sees the
 * flag, joins the worker, takes the device and starts the sources then playing. Until that frame,
 * Play, Stop, Seek and SetVolume do nothing. The destructor hands thread and device to a closer
 * thread and waits for it no longer than `partingWait`.
 */
#include "engine/audio/audio.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

DeferredAudio::~DeferredAudio() {
  // The order matters: `result` is read without the lock, which is sound only once no worker can
  // be writing it.
  if (!worker.joinable() && !device && !opening->result) return;
  struct Parting {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
  };
  auto parting = std::make_shared<Parting>();
  // Closing a device waits for its last buffers to play out, and a driver may hang: the closer
  // owns everything it touches, so that it can be left running.
  std::thread closer([parting, opened = opening, opener = std::move(worker), open = std::move(device)]() mutable {
    if (opener.joinable()) opener.join();
    open.reset();
    // Still holds a device when the opening finished but no FrameDone came to take it.
    opened->result.reset();
    std::lock_guard lock(parting->mutex);
    parting->done = true;
    parting->finished.notify_all();
  });
  std::unique_lock lock(parting->mutex);
  if (parting->finished.wait_for(lock, partingWait, [&] { return parting->done; })) {
    lock.unlock();
    closer.join();
    return;
  }
  lock.unlock();
  closer.detach();
  Log::Warning("the sound device did not open and close within " + std::to_string(partingWait.count()) +
               " ms; the game goes on without waiting for it");
}

void DeferredAudio::Open(Opener opener) {
  if (worker.joinable() || opening->opened) return;
  // Captures the shared state, not `this`, because the thread may outlive this object.
  worker = std::thread([opening = opening, opener = std::move(opener)] {
    std::unique_ptr<AudioBackend> device = opener();
    {
      // Raising the flag under the mutex keeps a waiter from missing the notification between its
      // check and its sleep.
      std::lock_guard lock(opening->mutex);
      opening->result = std::move(device);
      opening->opened.store(true, std::memory_order_release);
    }
    opening->finished.notify_all();
  });
}

void DeferredAudio::WaitUntilOpened() {
  if (worker.joinable()) worker.join();
}

bool DeferredAudio::WaitUntilOpened(std::chrono::milliseconds bound) {
  if (!worker.joinable()) return true;
  std::unique_lock lock(opening->mutex);
  // On a timeout the worker stays joinable, so the wait can be repeated.
  if (!opening->finished.wait_for(lock, bound, [&] { return opening->opened.load(); })) return false;
  lock.unlock();
  worker.join();
  return true;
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
  if (!opening->opened.load(std::memory_order_acquire)) return;
  WaitUntilOpened();
  attached = true;
  device = std::move(opening->result);
  if (!device) return;
  // What would have been heard had the device been there from the start.
  for (AudioSource* source : playing) device->Play(*source);
}

}  // namespace engine
