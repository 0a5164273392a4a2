// Delayed calls of named methods, in game time.

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

// Checks when calls scheduled by method name run, repeat, fail or are dropped. The tests schedule
// a call on a probe, advance game time with Step, at 0.02 s a frame unless told otherwise, and
// read the ping count, the journal or the log. Expected frames are the delay divided by the frame
// length.
class InvokeTest : public CoreTest {};

struct DelayCase {
  float dt;
  float delay;
  int frame;  // the frame in which the call runs, scheduled before the first frame
};

class InvokeDelayTest : public CoreTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(InvokeDelayTest, RunsInTheFrameThatReachesTheDelay) {
  const DelayCase& c = GetParam();
  Probe* p = MakeProbe("A");
  p->Invoke("Ping", c.delay);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  // For frame 1 this steps zero frames, so the check below still proves that Invoke itself does
  // not run the call, even with a delay of 0.
  Step(c.frame - 1, c.dt);
  EXPECT_EQ(p->pings, 0);
  Step(1, c.dt);
  EXPECT_EQ(p->pings, 1);
  EXPECT_FALSE(p->IsInvoking("Ping"));
  Step(5, c.dt);
  EXPECT_EQ(p->pings, 1);
}

// 0.1 s at 0.02 s a frame is due in frame 5; 0.05 s at 0.1 s a frame is already passed in frame 1.
// Long waits such as 200 x 0.02 = 4.0 must not slip a frame through rounding.
INSTANTIATE_TEST_SUITE_P(FixedFrames, InvokeDelayTest,
                         ::testing::Values(DelayCase{0.02f, 0, 1}, DelayCase{0.02f, 0.1f, 5},
                                           DelayCase{0.02f, 1.0f, 50}, DelayCase{0.02f, 4.0f, 200},
                                           DelayCase{0.1f, 0.3f, 3}, DelayCase{0.1f, 4.0f, 40},
                                           DelayCase{0.1f, 0.05f, 1}),
                         [](const auto& info) {
                           return "dt" + std::to_string(static_cast<int>(info.param.dt * 1000 + 0.5f)) + "ms_delay" +
                                  std::to_string(static_cast<int>(info.param.delay * 1000 + 0.5f)) + "ms";
                         });

TEST_F(InvokeTest, DelayCountsFromTheFrameThatAsked) {
  Probe* p = MakeProbe("A");
  long ranAt = 0;
  p->onStart = [](Probe& self) { self.Invoke("Ping", 4.0f); };
  p->onLateUpdate = [&](Probe& self) {
    // The zero check keeps the first frame; pings stays 1 afterwards and would overwrite it.
    if (self.pings == 1 && ranAt == 0) ranAt = Time::frameCount();
  };
  Step(250);
  EXPECT_EQ(ranAt, 201) << "asked in frame 1, 200 frames of 0.02 s later";
}

TEST_F(InvokeTest, InvokeRepeatingRunsAfterTheDelayThenEveryRate) {
  Probe* p = MakeProbe("A");
  std::vector<long> frames;
  p->onLateUpdate = [&](Probe& self) {
    if (static_cast<size_t>(self.pings) > frames.size()) frames.push_back(Time::frameCount());
  };
  p->InvokeRepeating("Ping", 0.1f, 0.2f);
  Step(30);
  // 0.1 / 0.02 gives frame 5, then 0.2 / 0.02 adds 10 each time; the next, 35, lies past the 30
  // frames stepped.
  EXPECT_EQ(frames, (std::vector<long>{5, 15, 25}));
}

TEST_F(InvokeTest, CancelInvokeByNameLeavesOtherMethods) {
  Probe* p = MakeProbe("A");
  p->InvokeRepeating("Ping", 0.02f, 0.02f);
  p->Invoke("Fail", 0.1f);
  Step(2);
  p->CancelInvoke("Ping");
  EXPECT_FALSE(p->IsInvoking("Ping"));
  EXPECT_TRUE(p->IsInvoking("Fail"));
  Step(10);
  EXPECT_EQ(p->pings, 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "Probe.Fail on 'A': ping failed"), 1) << "inside the error boundary";

  p->InvokeRepeating("Ping", 0.02f, 0.02f);
  p->CancelInvoke();
  Step(3);
  EXPECT_EQ(p->pings, 2);
}

TEST_F(InvokeTest, PendingCallDiesWithItsComponent) {
  Probe* p = MakeProbe("A");
  p->Invoke("Ping", 0.1f);
  Probe* q = MakeProbe("B");
  q->Invoke("Ping", 0.1f);
  // One call loses only its component, the other its whole object; both go at the end of frame 1,
  // before the calls fall due in frame 5.
  Destroy(p);
  Destroy(q->gameObject());
  Step(10);
  EXPECT_TRUE(Journal::Only("Ping").empty());
}

TEST_F(InvokeTest, PendingCallDiesWhenItsSceneUnloads) {
  ASSERT_TRUE(engine->LoadSceneNow("beta"));
  GameObject::Find("BetaObject")->GetComponent<Probe>()->Invoke("Ping", 0.1f);
  SceneManager::LoadScene("alpha");
  Step(10);
  EXPECT_TRUE(Journal::Only("Ping").empty());
}

TEST_F(InvokeTest, CallOfAComponentThatHasNotStartedWaitsForItsStart) {
  Probe* p = MakeProbe("A");
  p->SetEnabled(false);  // a disabled behaviour does not start
  p->Invoke("Ping", 0);
  Step(3);
  EXPECT_EQ(p->pings, 0);
  Journal::Lines().clear();
  p->SetEnabled(true);
  Step();
  EXPECT_EQ(p->pings, 1);
  const auto& lines = Journal::Lines();
  auto start = std::find(lines.begin(), lines.end(), "A.Start");
  auto ping = std::find(lines.begin(), lines.end(), "A.Ping");
  // A missing ping would sit at end() and pass the order check, so it is ruled out first; a
  // missing start sits at end() and fails it.
  ASSERT_NE(ping, lines.end());
  EXPECT_LT(start, ping);
}

TEST_F(InvokeTest, UnknownMethodNameIsAnError) {
  Probe* p = MakeProbe("A");
  p->Invoke("Pong", 0.1f);
  // The name is checked inside Invoke, so the error comes without a frame.
  EXPECT_TRUE(log.Has(LogLevel::Error, "Trying to Invoke method Probe.Pong couldn't be called."));
  EXPECT_FALSE(p->IsInvoking("Pong"));
}

}  // namespace
}  // namespace engine::test
