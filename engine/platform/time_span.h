#pragma once
// A signed length of time in ticks of 100 nanoseconds.

#include <compare>
#include <cstdint>

namespace engine {

/// A length of time, such as the difference of two DateTime values. Components (Hours, Minutes,
/// Seconds) are truncated toward zero, so a negative span has negative components.
class TimeSpan {
 public:
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t ticks) : ticks(ticks) {}
  static constexpr TimeSpan FromHours(int64_t hours) { return TimeSpan(hours * TicksPerHour); }
  static constexpr TimeSpan FromMinutes(int64_t minutes) {
    return TimeSpan(minutes * TicksPerMinute);
  }
  static constexpr TimeSpan FromSeconds(int64_t seconds) {
    return TimeSpan(seconds * TicksPerSecond);
  }

  constexpr int64_t Ticks() const { return ticks; }
  /// Whole days.
  constexpr int64_t Days() const { return ticks / TicksPerDay; }
  /// Hours beyond the whole days: -23..23.
  constexpr int Hours() const { return static_cast<int>(ticks / TicksPerHour % 24); }
  /// Minutes beyond the whole hours: -59..59.
  constexpr int Minutes() const { return static_cast<int>(ticks / TicksPerMinute % 60); }
  /// Seconds beyond the whole minutes: -59..59.
  constexpr int Seconds() const { return static_cast<int>(ticks / TicksPerSecond % 60); }
  /// The whole span in seconds, with fraction.
  constexpr double TotalSeconds() const {
    return static_cast<double>(ticks) / static_cast<double>(TicksPerSecond);
  }

  constexpr TimeSpan operator-() const { return TimeSpan(-ticks); }
  friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks + b.ticks); }
  friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks - b.ticks); }
  friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;

 private:
  int64_t ticks = 0;
};

}  // namespace engine
