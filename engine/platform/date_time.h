#pragma once
// Calendar moments in ticks of 100 ns since 0001-01-01 00:00 (proleptic Gregorian), with the
// local zone taken from the system (TZ is honoured).

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "engine/platform/time_span.h"

namespace engine {

/// Which clock a DateTime's ticks are read on. The values are the kind bits of ToBinary.
enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

/// A moment between 0001-01-01 and 9999-12-31 23:59:59.9999999. Every operation that would
/// leave that range throws std::invalid_argument.
class DateTime {
 public:
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
  /// Ticks of 1970-01-01 00:00.
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

  /// 0001-01-01 00:00, unspecified kind.
  DateTime() = default;
  DateTime(int64_t ticks, DateTimeKind kind);
  /// The moment of a calendar date and time of day; throws for parts that name no such moment.
  static DateTime FromParts(int year, int month, int day, int hour, int minute, int second,
                            DateTimeKind kind);

  /// The current local date and time (kind Local).
  static DateTime Now();
  /// The current UTC date and time (kind Utc).
  static DateTime UtcNow();
  /// Today's UTC date as "yyyyMMdd".
  static std::string UtcDateText();
  /// The local zone's offset from UTC at the UTC moment `utcTicks`.
  static TimeSpan UtcOffsetAt(int64_t utcTicks);

  int64_t Ticks() const { return ticks; }
  DateTimeKind Kind() const { return kind; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;

  /// The packed form: bits 62-63 the kind, bits 0-61 the ticks. A Local value stores its moment
  /// converted to UTC (wrapped into the 62 bits when that falls before year 1), so with bit 63
  /// set the number is negative.
  int64_t ToBinary() const;
  /// Reverses ToBinary; a Local value is converted with the offset the zone has at that moment.
  /// Throws std::invalid_argument for kind bits 3 or a moment outside years 1..9999.
  static DateTime FromBinary(int64_t data);

  /// The plain difference of the ticks, whatever the kinds.
  friend TimeSpan operator-(const DateTime& a, const DateTime& b) {
    return TimeSpan(a.ticks - b.ticks);
  }
  /// Same kind, moved by `span`.
  friend DateTime operator+(const DateTime& a, TimeSpan span);
  friend bool operator==(const DateTime& a, const DateTime& b) {
    return a.ticks == b.ticks && a.kind == b.kind;
  }

  /// Makes Now and UtcNow read `utcTicks()` instead of the system clock; empty restores it.
  static void SetClockForTesting(std::function<int64_t()> utcTicks);
  /// Fixes the local zone's offset from UTC at every moment; nullopt restores the system zone.
  static void SetUtcOffsetForTesting(std::optional<TimeSpan> offset);

 private:
  static constexpr int64_t NoOffset = std::numeric_limits<int64_t>::min();

  DateTime(int64_t ticks, DateTimeKind kind, int64_t utcOffset);
  int64_t UtcOffsetOfLocal() const;

  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;
  // For a Local value made from a UTC moment, the offset it was made with: in the hour that a
  // clock change repeats, the local ticks alone cannot tell which UTC moment was meant.
  int64_t utcOffset = NoOffset;
};

}  // namespace engine
