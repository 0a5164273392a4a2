#include "app/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using app::FramePacer;

// One frame of a simulated loop: its work takes `work` seconds, its present `present` seconds
// (both included in the frame), and every sleep overshoots by `oversleep`.
struct Frame {
  double work;
  double present;
};

struct Trace {
  std::vector<double> frameTimes;  // what the game saw
  std::vector<double> sleeps;
  double clock = 0;
};

Trace Simulate(FramePacer& pacer, const std::vector<Frame>& frames, double oversleep = 0, double start = 100) {
  Trace run;
  run.clock = start;
  for (const Frame& f : frames) {
    run.frameTimes.push_back(pacer.FrameStart(run.clock));
    run.clock += f.work + f.present;
    double sleep = pacer.FrameEnd(run.clock);
    run.sleeps.push_back(sleep);
    run.clock += sleep > 0 ? sleep + oversleep : 0;
  }
  return run;
}

std::vector<Frame> Steady(int count, double work, double present) { return std::vector<Frame>(count, {work, present}); }

TEST(FramePacer, TargetsTheDisplayRateOrSixtyHertzWhenUnknown) {
  struct Case {
    int hz;
    double period;
  };
  for (Case c : {Case{60, 1.0 / 60}, Case{144, 1.0 / 144}, Case{75, 1.0 / 75}, Case{0, 1.0 / 60}, Case{-1, 1.0 / 60}}) {
    SCOPED_TRACE(c.hz);
    FramePacer pacer(c.hz);
    EXPECT_DOUBLE_EQ(pacer.Period(), c.period);
    // Presents that return at once: every frame sleeps the rest of its period, and a second of
    // such frames lasts a second.
    int perSecond = static_cast<int>(1 / c.period + 0.5);
    Trace run = Simulate(pacer, Steady(perSecond, 0.0005, 0.0002));
    EXPECT_FALSE(pacer.DisplayPaces());
    for (size_t i = 0; i < run.sleeps.size(); ++i) EXPECT_NEAR(run.sleeps[i], c.period - 0.0007, 1e-9) << i;
    EXPECT_NEAR(run.clock - 100, 1.0, 1e-9);
  }
}

TEST(FramePacer, SleepsNothingWhilePresentsWaitForTheDisplay) {
  FramePacer pacer(60);
  // Vsync at work: the present takes what is left of the refresh period.
  Trace run = Simulate(pacer, Steady(30, 0.002, 1.0 / 60 - 0.002));
  EXPECT_TRUE(pacer.DisplayPaces());
  for (double s : run.sleeps) EXPECT_EQ(s, 0);
  for (double dt : run.frameTimes) EXPECT_DOUBLE_EQ(dt, 1.0 / 60);

  // A 75 Hz display that SDL reports as 60 Hz: its presents decide, not the reported rate.
  FramePacer misinformed(60);
  Trace fast = Simulate(misinformed, Steady(30, 0.001, 1.0 / 75 - 0.001));
  EXPECT_TRUE(misinformed.DisplayPaces());
  for (double s : fast.sleeps) EXPECT_EQ(s, 0);
}

TEST(FramePacer, FrameTimeStaysSteadyDespiteSleepJitter) {
  FramePacer pacer(60);
  // Every sleep wakes 0.4 ms late; the grid of slots absorbs it instead of adding it up.
  Trace run = Simulate(pacer, Steady(120, 0.001, 0.0003), 0.0004);
  for (double dt : run.frameTimes) EXPECT_DOUBLE_EQ(dt, 1.0 / 60);
  EXPECT_NEAR(run.clock - 100, 2.0, 0.001);
}

TEST(FramePacer, ALateFrameIsReportedAsItWasAndTheNextOnesDoNotRace) {
  FramePacer pacer(60);
  std::vector<Frame> frames = Steady(3, 0.001, 0.0002);
  frames.push_back({0.040, 0.0002});  // a hitch: 40 ms of work
  for (int i = 0; i < 3; ++i) frames.push_back({0.001, 0.0002});
  frames.push_back({0.001, 0.0002});
  Trace run = Simulate(pacer, frames);
  EXPECT_EQ(run.sleeps[3], 0);                          // no sleep after the late frame
  EXPECT_NEAR(run.frameTimes[4], 0.0402, 1e-9);         // the game sees the hitch as it was
  EXPECT_NEAR(run.sleeps[4], 1.0 / 60 - 0.0012, 1e-9);  // then full periods again, not shorter ones
  for (size_t i = 5; i < run.frameTimes.size(); ++i) EXPECT_DOUBLE_EQ(run.frameTimes[i], 1.0 / 60);
}

TEST(FramePacer, FrameTimesSnapOnlyToWholePeriods) {
  struct Case {
    double elapsed;
    double seen;
  };
  const double p = 1.0 / 60;
  for (Case c : {Case{p + 0.001, p}, Case{p - 0.001, p}, Case{2 * p + 0.0012, 2 * p}, Case{1.5 * p, 1.5 * p},
                 Case{0.004, 0.004}}) {
    SCOPED_TRACE(c.elapsed);
    FramePacer pacer(60);
    EXPECT_DOUBLE_EQ(pacer.FrameStart(10), p);  // the first frame
    EXPECT_NEAR(pacer.FrameStart(10 + c.elapsed), c.seen, 1e-12);
  }
}

}  // namespace
