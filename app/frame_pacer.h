#pragma once
// Frame pacing for a game in a window: where presents do not wait for the display (software
// renderers, some compositors, virtual displays) the loop sleeps to the display's refresh rate
// instead of running flat out. Pure arithmetic on the times it is given, so it can be tested
// without a clock.

namespace app {

class FramePacer {
 public:
  /// Paces to `refreshHz`; 60 Hz when it is 0 or less (SDL does not know the display's rate).
  explicit FramePacer(int refreshHz);

  /// Seconds between two frames at the target rate.
  double Period() const { return period; }

  /// Call as a frame starts, at time `now` (seconds, any fixed origin). Returns the frame time
  /// the game should see: the time since the previous frame started, snapped to whole periods
  /// when it is within a tenth of a period of them (timer and sleep jitter), so a steady frame
  /// rate gives a steady frame time. The first frame gets one period.
  double FrameStart(double now);

  /// Call when the frame's work and present are done, at time `now`. Returns how long to sleep
  /// before the next frame starts: up to the next slot on an even grid of periods, or 0 while
  /// the display paces the frames itself or the frame ran late (the grid then restarts from
  /// now, so the game does not race to catch up).
  double FrameEnd(double now);

  /// True when recent frames, without any sleep, already last most of a period: the present
  /// waits for the display (vsync works), and sleeping on top would only make frames miss it.
  bool DisplayPaces() const;

 private:
  double period;
  double lastStart = 0;
  double nextSlot = 0;
  double busyAverage = 0;  // frame start to frame end, sleeps excluded
  bool started = false;
  bool measured = false;
};

}  // namespace app
