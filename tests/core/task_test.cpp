// Tasks completed from other threads resume on the main thread.

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/task.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

class TaskTest : public CoreTest {};

// The source task is taken by value, so the paused coroutine owns it. The thread id is noted after
// the await and so shows where the continuation ran.
Task<int> AddOne(Task<int> source, std::thread::id& resumedOn) {
  int v = co_await source;
  resumedOn = std::this_thread::get_id();
  co_return v + 1;
}

// Adds a second link to the chain: completing the source finishes AddOne, whose result then
// resumes this coroutine.
Task<int> Twice(Task<int> source, std::thread::id& resumedOn) {
  int v = co_await AddOne(std::move(source), resumedOn);
  co_return v * 2;
}

TEST_F(TaskTest, ResultSetOnAnotherThreadResumesOnTheMainThread) {
  TaskCompletionSource<int> source;
  std::thread::id resumedOn;
  Task<int> task = AddOne(source.GetTask(), resumedOn);
  EXPECT_FALSE(task.IsCompleted());

  std::thread worker([&] { source.SetResult(41); });
  // The join proves the result is already set, so the incomplete task below is due to the
  // dispatcher, which holds the continuation until it is drained.
  worker.join();
  EXPECT_FALSE(task.IsCompleted()) << "nothing resumes until the main thread drains";
  MainThreadDispatcher::Instance().Drain();
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.Result(), 42);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(TaskTest, TheFrameLoopDrainsCompletions) {
  TaskCompletionSource<int> source;
  std::thread::id resumedOn;
  Task<int> task = Twice(source.GetTask(), resumedOn);
  std::thread worker([&] { source.SetResult(4); });
  worker.join();
  // A single frame must carry the result through both coroutines: (4 + 1) * 2 = 10.
  Step();
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.Result(), 10) << "chained awaits";
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

Task<std::string> Guarded(Task<int> source) {
  try {
    co_await source;
  } catch (const std::runtime_error& e) {
    co_return std::string("caught ") + e.what();
  }
  co_return "no error";
}

// One exception is turned into a normal result by a catch around the await. The other passes
// through AddOne and Twice uncaught, leaves the outer task completed and faulted, and is rethrown
// by Result.
TEST_F(TaskTest, ExceptionsPropagateThroughAwaits) {
  TaskCompletionSource<int> caught, uncaught;
  Task<std::string> guarded = Guarded(caught.GetTask());
  std::thread::id ignored;
  Task<int> chained = Twice(uncaught.GetTask(), ignored);
  std::thread worker([&] {
    caught.SetException(std::make_exception_ptr(std::runtime_error("store closed")));
    uncaught.SetException(std::make_exception_ptr(std::runtime_error("store closed")));
  });
  worker.join();
  MainThreadDispatcher::Instance().Drain();

  ASSERT_TRUE(guarded.IsCompleted());
  EXPECT_EQ(guarded.Result(), "caught store closed");
  ASSERT_TRUE(chained.IsCompleted());
  EXPECT_TRUE(chained.IsFaulted());
  EXPECT_THROW(chained.Result(), std::runtime_error);
}

// The first SetResult fixes the outcome at 1. The later result and the later exception are ignored
// without an error.
TEST_F(TaskTest, OnlyTheFirstCompletionCounts) {
  TaskCompletionSource<int> source;
  Task<int> task = source.GetTask();
  source.SetResult(1);
  source.SetResult(2);
  source.SetException(std::make_exception_ptr(std::runtime_error("late")));
  MainThreadDispatcher::Instance().Drain();
  EXPECT_EQ(task.Result(), 1);
  EXPECT_FALSE(task.IsFaulted());
}

// Result does not wait: on a task that is still running it throws logic_error, so callers must
// await it or check IsCompleted first.
TEST_F(TaskTest, ResultOfARunningTaskThrows) {
  TaskCompletionSource<int> source;
  EXPECT_THROW(source.GetTask().Result(), std::logic_error);
}

// There is no Drain here. Awaiting a finished task does not go through the dispatcher, so AddOne
// has run to its end when the call returns.
TEST_F(TaskTest, AwaitingAFinishedTaskContinuesAtOnce) {
  std::thread::id resumedOn;
  Task<int> task = AddOne(Task<int>::FromResult(1), resumedOn);
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_EQ(task.Result(), 2);
}

Task<void> AfterDelay(int ms, double& resumedAt, std::thread::id& resumedOn) {
  co_await Delay(ms);
  resumedAt = engine::Engine::Current().RealTime();
  resumedOn = std::this_thread::get_id();
}

// The delay starts at 100 and ends at 100.03. At 100.029 draining must leave the task paused,
// since it is still a millisecond early.
TEST_F(TaskTest, DelayResumesOnTheMainThreadNoSoonerThanAsked) {
  ManualWallClock wall(100);
  double resumedAt = -1;
  std::thread::id resumedOn;
  Task<void> task = AfterDelay(30, resumedAt, resumedOn);
  wall.Set(100.029);
  MainThreadDispatcher::Instance().Drain();
  EXPECT_FALSE(task.IsCompleted());

  wall.Set(100.03);
  // With a zero timeout this is a plain check: a delay that has come due counts as work before
  // anything is drained.
  EXPECT_TRUE(MainThreadDispatcher::Instance().WaitForWork(std::chrono::milliseconds(0)));
  MainThreadDispatcher::Instance().Drain();
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_DOUBLE_EQ(resumedAt, 100.03);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace engine::test
