/*
 * Passes work to a service thread held in a function-local static, which posting, waiting and
 * stopping share.
 */
#include "sdk/phone/ui_thread.h"

#include "engine/core/service_thread.h"
#include "engine/core/shutdown_hooks.h"

namespace sdk {
namespace {

struct Loop {
  // Declared before the thread, so it is destroyed after it.
  engine::OutlivedByThreads outlived;
  engine::ServiceThread thread{"phone UI"};
};

Loop& L() {
  static Loop loop;
  return loop;
}

}  // namespace

void UiThread::Post(std::function<void()> work) {
  // Every Post registers Reset before queuing its work.
  engine::ShutdownHooks::Add("phone UI thread", &UiThread::Reset);
  L().thread.Post(0, std::move(work));
}

bool UiThread::WaitIdle(std::chrono::milliseconds timeout) { return L().thread.WaitIdle(timeout); }

void UiThread::Reset() { L().thread.Stop(); }

}  // namespace sdk
