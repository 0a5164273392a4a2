#pragma once
// Log lines that a peer causes, held to a few a second (private to the net module).

#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

/// Whatever a peer sends, its lines in the log stay few: in each interval the first kBurst
/// lines are written as they come and the rest only counted; the count is written as one line
/// when the interval is over (at the next line or Tick) or when the peer goes (Flush).
class PeerLog {
 public:
  static constexpr int kBurst = 3;
  static constexpr double kInterval = 1.0;

  PeerLog() = default;
  explicit PeerLog(std::string who) : who(std::move(who)) {}

  void Write(double now, LogLevel level, std::string_view message);
  void Warning(double now, std::string_view message) { Write(now, LogLevel::Warning, message); }
  /// Closes the interval once it is over, writing what it held back.
  void Tick(double now);
  /// Writes what is held back now.
  void Flush();

 private:
  std::string who;
  double intervalStart = -1;
  int written = 0;
  long long heldBack = 0;
};

}  // namespace engine
