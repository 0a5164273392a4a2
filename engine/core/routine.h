#pragma once
// Pausing routines (C++20 coroutines) owned by a Behaviour and driven by the frame loop.
//
//   Routine Blink() {
//     while (true) { Toggle(); co_await Seconds{0.5f}; }
//   }
//   StartCoroutine(Blink());
//
// A routine may wait for the next frame, for game-time or real-time seconds, for a condition,
// for anything with `bool IsDone() const` (web requests), or for another routine, which then
// runs as its child. An exception in a child ends the parent too, as from a function it called,
// unless the child is awaited as `Guarded{child}`: then it ends only the child, with its own
// error line, and the parent goes on.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Component;
class Routine;

/// Resume in the next frame.
struct NextFrame {};
/// Resume once this many seconds of game time have passed.
struct Seconds {
  float value;
};
/// Resume once this many seconds of the run's clock have passed (wall time, or the frames' time
/// in a stepped run).
struct RealSeconds {
  double value;
};
/// Resume in the first frame in which the predicate holds (checked once per frame).
struct WaitUntil {
  std::function<bool()> done;
};

/// Await a routine as a run of its own: an exception ends it with its error line, and the
/// awaiting routine resumes as if it had finished.
struct Guarded {
  Routine& routine;
};

template <class T>
concept Completable = requires(const T& t) {
  { t.IsDone() } -> std::convertible_to<bool>;
};

/// What the top routine of a chain is waiting for; shared by the routine and its children.
struct RoutineWait {
  enum class Kind { None, NextFrame, GameTime, RealTime, Until } kind = Kind::None;
  long frame = 0;
  double until = 0;
  std::function<bool()> predicate;
  std::coroutine_handle<> leaf;  // the innermost routine to resume
  const Component* owner = nullptr;  // named in error lines
};

/// Clock readings the awaiters need; provided by the running engine.
long RoutineFrameNow();
double RoutineGameTimeNow();
double RoutineRealTimeNow();
/// The error line of a routine of `owner` that ended with `error`.
void LogRoutineError(const Component* owner, std::exception_ptr error);

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  /// Records what the routine waits for, then suspends it.
  struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() { return false; }
    void await_suspend(Handle h) {
      RoutineWait& w = *h.promise().wait;
      wait.owner = w.owner;
      w = std::move(wait);
      w.frame = RoutineFrameNow();
      w.leaf = h;
    }
    void await_resume() {}
  };

  struct ChildAwaiter {
    Routine& child;
    bool guarded = false;
    bool await_ready() { return !child.handle || child.handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) {
      child.handle.promise().wait = parent.promise().wait;
      child.handle.promise().continuation = parent;
      return child.handle;
    }
    void await_resume() {
      if (!child.handle || !child.handle.promise().error) return;
      const promise_type& ended = child.handle.promise();
      if (!guarded) std::rethrow_exception(ended.error);
      LogRoutineError(ended.wait ? ended.wait->owner : nullptr, ended.error);
    }
  };

  struct promise_type {
    RoutineWait* wait = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    static WaitAwaiter Wait(RoutineWait::Kind kind, double until = 0, std::function<bool()> predicate = {}) {
      WaitAwaiter awaiter;
      awaiter.wait.kind = kind;
      awaiter.wait.until = until;
      awaiter.wait.predicate = std::move(predicate);
      return awaiter;
    }
    WaitAwaiter await_transform(NextFrame) { return Wait(RoutineWait::Kind::NextFrame); }
    WaitAwaiter await_transform(Seconds s) { return Wait(RoutineWait::Kind::GameTime, RoutineGameTimeNow() + s.value); }
    WaitAwaiter await_transform(RealSeconds s) {
      return Wait(RoutineWait::Kind::RealTime, RoutineRealTimeNow() + s.value);
    }
    WaitAwaiter await_transform(WaitUntil u) { return Wait(RoutineWait::Kind::Until, 0, std::move(u.done)); }
    template <Completable T>
    auto await_transform(const T& op) {
      return await_transform(WaitUntil{[&op] { return op.IsDone(); }});
    }
    ChildAwaiter await_transform(Routine& child) { return ChildAwaiter{child}; }
    ChildAwaiter await_transform(Routine&& child) { return ChildAwaiter{child}; }
    ChildAwaiter await_transform(Guarded g) { return ChildAwaiter{g.routine, true}; }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  /// Hands the coroutine over (to the scheduler); this Routine becomes empty.
  Handle Release() { return std::exchange(handle, {}); }
  bool Valid() const { return static_cast<bool>(handle); }

 private:
  explicit Routine(Handle h) : handle(h) {}
  void Reset() {
    if (handle) handle.destroy();
    handle = {};
  }
  Handle handle;
};

}  // namespace engine
