// The run's clock in a run of fixed frames: service threads run their work at the frame it falls
// due, in due-time then posting order; real-time waits of game code count the frames' time.

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/run_clock.h"
#include "engine/core/service_thread.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

class SteppedClockTest : public CoreTest {
 protected:
  SteppedClockTest() {
    // The base fixture has already made an engine. Assigning the new one directly would construct
    // it while the old one still lives, so the old one goes first.
    engine.reset();
    EngineOptions options = Options();
    options.steppedClock = true;
    engine = std::make_unique<Engine>(options);
  }
  ~SteppedClockTest() override {
    // Jobs write to the mutex and lists below, which are declared after the threads and so
    // destroyed before them. Stopping both threads here keeps a job from touching members that are
    // gone.
    first.Stop();
    second.Stop();
    // The run clock is shared by the whole process, so the 50 ms limit that one test sets must not
    // carry over to the next.
    RunClock::Instance().SetJobTimeout(std::chrono::seconds(10));
  }

  /// Queues on `thread` a job that notes "label@frame" and the thread it ran on.
  void Note(ServiceThread& thread, double delay, std::string label) {
    // The label is captured by value because the job runs long after this call has returned.
    thread.Post(delay, [this, label] { Record(label); });
  }
  void Record(const std::string& label) {
    std::lock_guard lock(mutex);
    ran.push_back(label + "@" + std::to_string(engine->FrameCount()));
    ranOn.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> Ran() {
    // Returns a copy made under the lock, so the caller can compare it while service threads add
    // entries.
    std::lock_guard lock(mutex);
    return ran;
  }

  ServiceThread first{"first"};
  ServiceThread second{"second"};
  std::mutex mutex;
  std::vector<std::string> ran;
  std::vector<std::thread::id> ranOn;
};

// Frame 2 ends at 0.04 s and covers the three jobs due at 0.03, which run in posting order b, a, c
// although they sit on two threads. The job due at 0.05 waits for frame 3 at 0.06.
TEST_F(SteppedClockTest, ServiceWorkRunsAtTheFrameItFallsDueInDueThenPostingOrder) {
  Note(first, 0.05, "late");
  Note(second, 0.03, "b");
  Note(first, 0.03, "a");  // same due time as "b", posted after it
  second.Post(0.03, [this] {
    Record("c");
    // Work that falls due within this frame's time runs in this frame too, after what was due first.
    Note(first, 0, "chained");
  });
  Step();  // 0.02 s
  EXPECT_TRUE(Ran().empty());
  Step();  // 0.04 s
  EXPECT_EQ(Ran(), (std::vector<std::string>{"b@2", "a@2", "c@2", "chained@2"}));
  Step();  // 0.06 s
  EXPECT_EQ(Ran().back(), "late@3");
  for (std::thread::id id : ranOn) EXPECT_NE(id, std::this_thread::get_id()) << "jobs run on their own threads";
}

// The second delay counts from the due time of the first job: 0.04 is frame 2, and 0.04 + 0.04 =
// 0.08 is frame 4. Two plain posts with this delay would both fall due in frame 2.
TEST_F(SteppedClockTest, JobsInTurnWaitTheirDelayAfterTheOnesBefore) {
  first.PostInTurn(0.04, [this] { Record("one"); });
  first.PostInTurn(0.04, [this] { Record("two"); });
  Step(4);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"one@2", "two@4"}));
}

TEST_F(SteppedClockTest, WhatAJobHandsToTheMainThreadArrivesInTheSameFrame) {
  long deliveredAt = -1;
  first.Post(0.02, [this, &deliveredAt] {
    MainThreadDispatcher::Instance().Post([this, &deliveredAt] { deliveredAt = engine->FrameCount(); });
  });
  // The job is due in frame 1. The second frame is there so that a delivery one frame late would
  // show up as 2 instead of as no delivery.
  Step(2);
  EXPECT_EQ(deliveredAt, 1);
}

// Even a job with no delay stays queued until a frame is stepped, so WaitIdle gives up after its
// 20 ms and returns false.
TEST_F(SteppedClockTest, NothingRunsBetweenFrames) {
  Note(first, 0, "job");
  EXPECT_FALSE(first.WaitIdle(std::chrono::milliseconds(20))) << "ran without a frame";
  Step();
  EXPECT_EQ(Ran(), std::vector<std::string>{"job@1"});
}

TEST_F(SteppedClockTest, AJobThatNeverEndsIsAnErrorNamingItsServiceNotAHang) {
  RunClock::Instance().SetJobTimeout(std::chrono::milliseconds(50));
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  first.Post(0, [released] { released.wait(); });
  Note(second, 0, "after");
  Step();
  EXPECT_TRUE(log.Contains("[clock] the first thread did not finish its work within 50 ms"));
  EXPECT_EQ(Ran(), std::vector<std::string>{"after@1"}) << "the other services go on";
  // Lets the blocked job return before the fixture's destructor stops its thread.
  release.set_value();
}

// The exception is caught on the service thread and logged under its name, and the job queued
// behind it still runs in the same frame.
TEST_F(SteppedClockTest, AFailingJobIsLoggedAndItsThreadGoesOn) {
  first.Post(0, [] { throw std::runtime_error("out of ink"); });
  Note(first, 0, "next");
  Step();
  EXPECT_TRUE(log.Has(LogLevel::Error, "[first] work failed: out of ink"));
  EXPECT_EQ(Ran(), std::vector<std::string>{"next@1"});
}

Routine WaitReal(double seconds, long& resumedAt) {
  co_await RealSeconds{seconds};
  resumedAt = Time::frameCount();
}

Task<void> AfterDelay(int milliseconds, long& resumedAt) {
  co_await Delay(milliseconds);
  resumedAt = Time::frameCount();
}

// At 0.02 s a frame, 0.1 s is reached in frame 5 and 200 ms in frame 10, however quickly the test
// itself runs. Real time is compared with a tolerance because it is a sum of float steps.
TEST_F(SteppedClockTest, RealTimeWaitsCountTheFramesTime) {
  long routineAt = -1, taskAt = -1;
  MakeProbe("R")->StartCoroutine(WaitReal(0.1, routineAt));
  Task<void> task = AfterDelay(200, taskAt);
  Step(4);
  EXPECT_EQ(routineAt, -1);
  Step();
  EXPECT_EQ(routineAt, 5);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.1, 1e-6);
  Step(4);
  EXPECT_EQ(taskAt, -1);
  Step();
  EXPECT_EQ(taskAt, 10);
}

TEST(WallClockTest, AServiceThreadRunsItsWorkByItselfOnTheWallClock) {
  // The run clock is a shared instance, so the test selects the wall clock itself instead of
  // relying on what ran before. No frame is stepped here.
  RunClock::Instance().UseWallClock();
  ServiceThread thread{"wall"};
  std::atomic<bool> ran = false;
  thread.Post(0.001, [&ran] { ran = true; });
  EXPECT_TRUE(thread.WaitIdle(std::chrono::seconds(5)));
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace engine::test
