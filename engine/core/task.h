#pragma once
// Awaited asynchronous operations (store calls, real-time waits). A Task's body runs on the main
// thread: every operation that completes elsewhere resumes its awaiter through the main-thread
// dispatcher, whatever thread finished it.
//
//   Task<bool> Connect() { bool ok = co_await client.ConnectAsync(); co_return ok; }

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "engine/core/main_thread_dispatcher.h"

namespace engine {

namespace detail {
template <class T>
struct TaskState {
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
  std::exception_ptr error;
  std::coroutine_handle<> continuation;
  bool Done() const { return value.has_value() || error != nullptr; }
  void Finish() {
    if (continuation) std::exchange(continuation, {}).resume();
  }
};
}  // namespace detail

template <class T = void>
class Task;

template <class T>
struct TaskPromiseBase {
  std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
  std::suspend_never initial_suspend() noexcept { return {}; }
  auto final_suspend() noexcept {
    struct Final {
      std::shared_ptr<detail::TaskState<T>> state;
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<> self) noexcept {
        auto s = state;  // the frame (and this awaiter) go with destroy()
        self.destroy();
        s->Finish();
      }
      void await_resume() noexcept {}
    };
    return Final{state};
  }
  void unhandled_exception() { state->error = std::current_exception(); }
};

template <class T>
struct TaskPromise : TaskPromiseBase<T> {
  Task<T> get_return_object();
  template <class U>
  void return_value(U&& v) { this->state->value.emplace(std::forward<U>(v)); }
};
template <>
struct TaskPromise<void> : TaskPromiseBase<void> {
  Task<void> get_return_object();
  void return_void() { this->state->value.emplace(); }
};

/// An operation that finishes later with a T (or an exception). Starts at once when called;
/// dropping the Task does not cancel it.
template <class T>
class Task {
 public:
  using promise_type = TaskPromise<T>;
  explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state(std::move(s)) {}

  bool IsCompleted() const { return state->Done(); }
  bool IsFaulted() const { return state->error != nullptr; }
  /// The result of a completed task; rethrows its exception. Throws when still running.
  decltype(auto) Result() const {
    if (!state->Done()) throw std::logic_error("Task is still running");
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return *state->value;
  }

  bool await_ready() const { return state->Done(); }
  void await_suspend(std::coroutine_handle<> h) { state->continuation = h; }
  decltype(auto) await_resume() const { return Result(); }

  /// A finished task holding v.
  template <class U = T>
    requires(!std::is_void_v<U>)
  static Task FromResult(U v) {
    auto s = std::make_shared<detail::TaskState<T>>();
    s->value.emplace(std::move(v));
    return Task(s);
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state;
};

template <class T>
Task<T> TaskPromise<T>::get_return_object() { return Task<T>(this->state); }
inline Task<void> TaskPromise<void>::get_return_object() { return Task<void>(this->state); }

/// Completes a Task from any thread; the awaiting code resumes on the main thread.
template <class T = void>
class TaskCompletionSource {
 public:
  Task<T> GetTask() const { return Task<T>(state); }

  template <class U = T>
    requires(!std::is_void_v<U>)
  void SetResult(U v) {
    auto s = state;
    MainThreadDispatcher::Instance().Post([s, v = std::move(v)]() mutable {
      if (s->Done()) return;
      s->value.emplace(std::move(v));
      s->Finish();
    });
  }
  void SetResult()
    requires std::is_void_v<T>
  {
    auto s = state;
    MainThreadDispatcher::Instance().Post([s] {
      if (s->Done()) return;
      s->value.emplace();
      s->Finish();
    });
  }
  void SetException(std::exception_ptr e) {
    auto s = state;
    MainThreadDispatcher::Instance().Post([s, e] {
      if (s->Done()) return;
      s->error = e;
      s->Finish();
    });
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
};

/// A task that completes after `milliseconds` of the run's clock, resuming on the main thread.
inline Task<void> Delay(int milliseconds) {
  // Completed by the dispatcher's own drain on the main thread: no second hand-over, so the
  // awaiter resumes in the frame in which the time is up.
  auto state = std::make_shared<detail::TaskState<void>>();
  MainThreadDispatcher::Instance().PostAfter(milliseconds / 1000.0, [state] {
    state->value.emplace();
    state->Finish();
  });
  return Task<void>(state);
}

}  // namespace engine
