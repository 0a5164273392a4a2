/*
 * Limits log lines per interval: Write passes lines on or counts them, and Tick closes an expired
 * interval through Flush.
 */
#include "engine/net/peer_log.h"

namespace engine {

void PeerLog::Write(double now, LogLevel level, std::string_view message) {
  Tick(now);
  // The interval starts with its first line: one opened at 10.0 closes at the first call from 11.0
  // on.
  if (intervalStart < 0) intervalStart = now;
  if (written < kBurst) {
    ++written;
    Log::Write(level, message);
    return;
  }
  ++heldBack;
}

void PeerLog::Tick(double now) {
  if (intervalStart < 0 || now - intervalStart < kInterval) return;
  Flush();
}

void PeerLog::Flush() {
  if (heldBack > 0)
    Log::Warning(who + ": " + std::to_string(heldBack) + " more lines like these were not written");
  intervalStart = -1;
  written = 0;
  heldBack = 0;
}

}  // namespace engine
