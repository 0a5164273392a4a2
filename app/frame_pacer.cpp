#include "app/frame_pacer.h"

#include <cmath>

namespace app {

namespace {
constexpr int kFallbackHz = 60;
// Frames that wait for the display last about a period; a display faster than SDL reports still
// makes them last most of one.
constexpr double kPacedShare = 0.75;
constexpr double kSnapShare = 0.1;
constexpr double kAverageWeight = 0.1;  // of the newest frame in the running average
}  // namespace

FramePacer::FramePacer(int refreshHz) : period(1.0 / (refreshHz > 0 ? refreshHz : kFallbackHz)) {}

double FramePacer::FrameStart(double now) {
  if (!started) {
    started = true;
    lastStart = nextSlot = now;
    return period;
  }
  double elapsed = now - lastStart;
  lastStart = now;
  double periods = std::round(elapsed / period);
  if (periods >= 1 && std::abs(elapsed - periods * period) <= kSnapShare * period) return periods * period;
  return elapsed;
}

double FramePacer::FrameEnd(double now) {
  double busy = now - lastStart;
  busyAverage = measured ? busyAverage + kAverageWeight * (busy - busyAverage) : busy;
  measured = true;
  nextSlot += period;
  if (DisplayPaces() || nextSlot <= now) {
    nextSlot = now;
    return 0;
  }
  return nextSlot - now;
}

bool FramePacer::DisplayPaces() const { return measured && busyAverage >= kPacedShare * period; }

}  // namespace app
