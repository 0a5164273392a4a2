// Pausing routines: when they run, what they wait for, and when they stop.

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

class RoutineTest : public CoreTest {};

// Records the frame number at each step: once when started, then after every wait.
Routine FrameSteps(std::vector<long>& frames, int waits) {
  // Started outside a frame loop, this first entry is frame 0. The references are kept in the
  // paused routine, so the vector must outlive its last resumption.
  frames.push_back(Time::frameCount());
  for (int i = 0; i < waits; ++i) {
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
  }
}

// StartCoroutine runs the body up to the first co_await, which notes frame 0, and two waits then
// add frames 1 and 2. The third Step shows that a finished routine is not resumed again.
TEST_F(RoutineTest, RunsSynchronouslyToItsFirstPauseThenOncePerFrame) {
  Probe* p = MakeProbe("R");
  std::vector<long> frames;
  int id = p->StartCoroutine(FrameSteps(frames, 2));
  EXPECT_NE(id, 0);
  EXPECT_EQ(frames, (std::vector<long>{0}));
  Step(3);
  EXPECT_EQ(frames, (std::vector<long>{0, 1, 2}));
}

// With no waits the loop body is skipped, so the routine ends during the call. The id 0 tells the
// caller that nothing is left to stop.
TEST_F(RoutineTest, RoutineThatNeverPausesFinishesInsideStartCoroutine) {
  std::vector<long> frames;
  EXPECT_EQ(MakeProbe("R")->StartCoroutine(FrameSteps(frames, 0)), 0);
  EXPECT_EQ(frames.size(), 1u);
}

// Here the routine starts during frame 1, from onStart. NextFrame must not resume it later in that
// same frame, or the list would hold 1 twice; the result is 1, 2, 3.
TEST_F(RoutineTest, NextFrameFromUpdateResumesInTheFollowingFrame) {
  std::vector<long> frames;
  MakeProbe("R")->onStart = [&](Probe& self) { self.StartCoroutine(FrameSteps(frames, 2)); };
  Step(4);
  EXPECT_EQ(frames, (std::vector<long>{1, 2, 3}));
}

Routine WaitGameSeconds(float seconds, long& resumedAt) {
  co_await Seconds{seconds};
  resumedAt = Time::frameCount();
}

// One wait at a fixed frame length. The expected frame is the first whose summed game time is at
// least the wait.
struct SecondsCase {
  float dt;
  float wait;
  long frame;  // the frame in which the routine resumes
};

class RoutineSecondsTest : public CoreTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(RoutineSecondsTest, ResumesInTheFrameThatReachesTheWait) {
  const SecondsCase& c = GetParam();
  long resumedAt = -1;
  MakeProbe("R")->StartCoroutine(WaitGameSeconds(c.wait, resumedAt));
  // Stops one frame short to prove the wait has not ended early, then takes the deciding frame.
  // For dt 0.02 and wait 0.1 that is four frames with no result, then frame 5.
  Step(static_cast<int>(c.frame) - 1, c.dt);
  EXPECT_EQ(resumedAt, -1);
  Step(1, c.dt);
  EXPECT_EQ(resumedAt, c.frame);
}

// The wait of 0.25 at dt 0.1 is no multiple of the frame: two frames give 0.2, so it ends in frame
// 3 at 0.3. The long waits add up 0.02f, which has no exact binary form, up to 200 times, and
// rounding must not shift the result by a frame.
INSTANTIATE_TEST_SUITE_P(FixedFrames, RoutineSecondsTest,
                         ::testing::Values(SecondsCase{0.02f, 0.02f, 1}, SecondsCase{0.02f, 0.1f, 5},
                                           SecondsCase{0.02f, 1.0f, 50}, SecondsCase{0.02f, 4.0f, 200},
                                           SecondsCase{0.1f, 0.3f, 3}, SecondsCase{0.1f, 0.25f, 3},
                                           SecondsCase{0.1f, 4.0f, 40}),
                         [](const auto& info) {
                           // Adding 0.5 before the cast rounds to whole milliseconds, where
                           // truncation could turn 19.99 into 19. The first case becomes
                           // dt20ms_wait20ms; a decimal point would not be allowed in a test name.
                           return "dt" + std::to_string(static_cast<int>(info.param.dt * 1000 + 0.5f)) + "ms_wait" +
                                  std::to_string(static_cast<int>(info.param.wait * 1000 + 0.5f)) + "ms";
                         });

Routine WaitRealSeconds(double seconds, double& resumedAt) {
  co_await RealSeconds{seconds};
  resumedAt = Time::realtimeSinceStartup();
}

TEST_F(RoutineTest, RealSecondsFollowsTheWallClockNotGameTime) {
  // Must be in place before the routine starts, because the wait is measured from the clock's
  // reading at that moment: 100 plus 0.05 ends at 100.05.
  ManualWallClock wall(100);
  double resumedAt = -1;
  MakeProbe("R")->StartCoroutine(WaitRealSeconds(0.05, resumedAt));
  Step(1, 10.0f);
  EXPECT_EQ(resumedAt, -1) << "a long game frame is no real time";
  // One millisecond short of the end, so the frame that follows must leave the routine paused.
  wall.Set(100.049);
  Step();
  EXPECT_EQ(resumedAt, -1);
  wall.Set(100.05);
  Step();
  EXPECT_DOUBLE_EQ(resumedAt, 100.05);
}

Routine WaitFor(const bool& flag, long& resumedAt) {
  // The condition reads the test's own variable through the reference, so a change made between
  // frames is seen at the next check.
  co_await WaitUntil{[&flag] { return flag; }};
  resumedAt = Time::frameCount();
}

// Frames 1 to 3 find the flag false. It is set between frames, which resumes nothing by itself;
// frame 4 is the first to check it again.
TEST_F(RoutineTest, WaitUntilResumesInTheFirstFrameTheConditionHolds) {
  bool flag = false;
  long resumedAt = -1;
  MakeProbe("R")->StartCoroutine(WaitFor(flag, resumedAt));
  Step(3);
  EXPECT_EQ(resumedAt, -1);
  flag = true;
  Step();
  EXPECT_EQ(resumedAt, 4);
}

Routine Child(std::vector<std::string>& out, bool fail) {
  out.push_back("child start");
  co_await NextFrame{};
  out.push_back("child after a frame");
  // Thrown after a pause, so the exception arises while the frame loop resumes the child, not
  // inside StartCoroutine.
  if (fail) throw std::runtime_error("child failed");
  co_await Seconds{0.04f};
  out.push_back("child done");
}

Routine Parent(std::vector<std::string>& out, bool fail) {
  out.push_back("parent start");
  try {
    // An exception that ends the child comes out of this co_await, so an ordinary try block around
    // it can catch it.
    co_await Child(out, fail);
  } catch (const std::exception& e) {
    out.push_back(std::string("parent caught ") + e.what());
  }
  out.push_back("parent after child");
  co_await NextFrame{};
  out.push_back("parent done");
}

// With frames of 0.02 s, frame 1 passes the child's NextFrame at time 0.02 and begins its 0.04 s
// wait, which ends at 0.06 in frame 3. The parent resumes in that same frame, and its own
// NextFrame ends in frame 4.
TEST_F(RoutineTest, AwaitedRoutineRunsAsAChildAndThenResumesItsParent) {
  std::vector<std::string> out;
  MakeProbe("R")->StartCoroutine(Parent(out, false));
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start"}));
  Step();
  EXPECT_EQ(out.back(), "child after a frame");
  Step();
  EXPECT_EQ(out.size(), 3u) << "the child still waits its game seconds";
  Step();
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start", "child after a frame", "child done",
                                           "parent after child"}));
  Step();
  EXPECT_EQ(out.back(), "parent done");
}

// The child throws in frame 1, and the parent catches it and goes on in the same frame, so two
// frames are enough to finish. A caught exception writes no error line.
TEST_F(RoutineTest, ChildExceptionReachesTheAwaitingParent) {
  std::vector<std::string> out;
  MakeProbe("R")->StartCoroutine(Parent(out, true));
  Step(2);
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start", "child after a frame",
                                           "parent caught child failed", "parent after child", "parent done"}));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

Routine GuardedParent(std::vector<std::string>& out) {
  out.push_back("parent start");
  // A named local lives in the parent's coroutine frame, so the child still exists while the
  // parent is paused on it.
  Routine child = Child(out, true);
  co_await Guarded{child};
  out.push_back("parent after child");
  co_await NextFrame{};
  out.push_back("parent done");
}

// Unlike a plain co_await, Guarded does not rethrow: the failure becomes a log line and the parent
// goes on in the frame in which the child ended. The line names the behaviour, the object and the
// exception text.
TEST_F(RoutineTest, GuardedChildEndsAloneWithItsErrorLineAndTheParentGoesOn) {
  std::vector<std::string> out;
  MakeProbe("R")->StartCoroutine(GuardedParent(out));
  Step();
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start", "child after a frame", "parent after child"}));
  EXPECT_EQ(log.Count(LogLevel::Error, "Probe.routine on 'R': child failed"), 1);
  Step();
  EXPECT_EQ(out.back(), "parent done");
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

// Destroy takes effect after the current frame's routines, so the child still gets frame 1. Left
// running, it would add "child done" in frame 3, which the four frames would reveal.
TEST_F(RoutineTest, DestroyingTheOwnerWhileAChildRunsEndsBoth) {
  std::vector<std::string> out;
  Probe* p = MakeProbe("R");
  p->StartCoroutine(Parent(out, false));
  Destroy(p->gameObject());
  Step(4);
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start", "child after a frame"}));
}

// Counts one step at the start and one per frame after it, so N frames of an undisturbed routine
// give N + 1.
Routine Forever(int& steps) {
  while (true) {
    ++steps;
    co_await NextFrame{};
  }
}

// One step at the start and two frames make 3. Deactivating ends the routine rather than pausing
// it, so reactivating the object does not bring it back.
TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedAndStaysStopped) {
  int steps = 0;
  Probe* p = MakeProbe("R");
  p->StartCoroutine(Forever(steps));
  Step(2);
  EXPECT_EQ(steps, 3);
  p->gameObject()->SetActive(false);
  Step(2);
  p->gameObject()->SetActive(true);
  Step(2);
  EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, StopsWhenItsParentObjectIsDeactivated) {
  int steps = 0;
  GameObject* parent = GameObject::Create("P");
  Probe* p = MakeProbe("R");
  p->transform()->SetParent(parent->transform());
  p->StartCoroutine(Forever(steps));
  // No frame runs between the two calls, so the routine has to be stopped by the deactivation
  // itself. A check made once per frame would find the parent active again and miss it.
  parent->SetActive(false);
  parent->SetActive(true);
  Step(2);
  EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDestroyed) {
  int steps = 0;
  Probe* p = MakeProbe("R");
  p->StartCoroutine(Forever(steps));
  Destroy(p->gameObject());
  Step(3);
  EXPECT_EQ(steps, 2) << "one step in the frame of the Destroy, none after";
}

// The first routine keeps its starting step, while the second reaches 1 + 2 = 3, so stopping by id
// leaves its neighbour on the same behaviour running.
TEST_F(RoutineTest, StopCoroutineStopsOneAndStopAllStopsTheRest) {
  int a = 0, b = 0;
  Probe* p = MakeProbe("R");
  int idA = p->StartCoroutine(Forever(a));
  p->StartCoroutine(Forever(b));
  p->StopCoroutine(idA);
  Step(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  p->StopAllCoroutines();
  Step(2);
  EXPECT_EQ(b, 3);
}

// Disabling the behaviour differs from deactivating its object: the routine goes on and reaches 1
// + 2 = 3 steps.
TEST_F(RoutineTest, SurvivesADisabledBehaviour) {
  int steps = 0;
  Probe* p = MakeProbe("R");
  p->StartCoroutine(Forever(steps));
  p->SetEnabled(false);
  Step(2);
  EXPECT_EQ(steps, 3);
}

Routine Breaks(int& steps) {
  ++steps;
  co_await NextFrame{};
  throw std::runtime_error("bad step");
}

// The failure in frame 1 ends that routine alone. The other one on the same behaviour gets its
// start and three frames, 4 steps, and later frames do not log the error again.
TEST_F(RoutineTest, ExceptionEndsTheRoutineWithOneErrorLine) {
  int steps = 0, others = 0;
  Probe* p = MakeProbe("R");
  p->StartCoroutine(Breaks(steps));
  p->StartCoroutine(Forever(others));
  Step(3);
  EXPECT_EQ(log.Count(LogLevel::Error, "Probe.routine on 'R': bad step"), 1);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(others, 4);
}

}  // namespace
}  // namespace engine::test
