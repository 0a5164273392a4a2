/*
 * Converts moments between tick counts, calendar fields and the packed 64-bit form. FromParts goes
 * through a day number counted from 1970 and the calendar getters take the same way back, while
 * the constructors that take ticks check the range. Local values also need the zone's offset: Now
 * and FromBinary store the one they used, and ToBinary looks it up when none is stored. The test
 * clock and test offset are shared state behind one mutex and take precedence over the system's.
 */
#include "engine/platform/date_time.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>

namespace engine {

namespace {

// The ticks fit in 62 bits, as MaxTicks is about 3.16e18 and 2^62 about 4.61e18; the two bits
// above hold the kind.
constexpr uint64_t TicksMask = (uint64_t{1} << 62) - 1;
constexpr int64_t TicksCeiling = int64_t{1} << 62;
constexpr uint64_t LocalBit = uint64_t{1} << 63;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t UnixEpochDays = DateTime::UnixEpochTicks / TimeSpan::TicksPerDay;

struct TestOverrides {
  std::mutex mutex;
  std::function<int64_t()> clock;
  std::optional<TimeSpan> offset;
};

TestOverrides& Overrides() {
  static TestOverrides overrides;
  return overrides;
}

// Rounds down where plain division truncates toward zero: FloorDiv(-7, 2) is -4, not -3. Moments
// before 1970 with a fraction of a second need this.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last, so the month formula needs no leap
  // test. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
  // 135080 - 719468 is 0.
  y -= m <= 2;
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year;
  int month;
  int day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March, so 10 and 11 are January and February, which belong to the next
  // calendar year. Day number 0 gives doy 306 and mp 10, hence 1 January 1970.
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (month <= 2)), month, day};
}

Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / TimeSpan::TicksPerDay - UnixEpochDays); }

int64_t SystemUtcTicks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return DateTime::UnixEpochTicks + now.tv_sec * TimeSpan::TicksPerSecond + now.tv_nsec / 100;
}

int64_t CurrentUtcTicks() {
  // Copied under the lock and called outside it, so the clock function may itself use DateTime.
  std::function<int64_t()> clock;
  {
    std::lock_guard lock(Overrides().mutex);
    clock = Overrides().clock;
  }
  return clock ? clock() : SystemUtcTicks();
}

void CheckRange(int64_t ticks) {
  if (ticks < 0 || ticks > DateTime::MaxTicks) {
    throw std::invalid_argument("date outside the years 1 to 9999");
  }
}

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : DateTime(ticks, kind, NoOffset) {}

DateTime::DateTime(int64_t ticks, DateTimeKind kind, int64_t utcOffset)
    : ticks(ticks), kind(kind), utcOffset(utcOffset) {
  CheckRange(ticks);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             DateTimeKind kind) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    throw std::invalid_argument("no such date and time");
  }
  // The test above sets no upper limit for the day; the round trip finds it. 30 February 2023
  // comes back as 2 March, and 2 is not 30.
  int64_t days = DaysFromCivil(year, month, day);
  // Day 31 of a 30-day month comes back as the 1st of the next one.
  if (CivilFromDays(days).day != day) throw std::invalid_argument("no such date");
  int64_t seconds = (days + UnixEpochDays) * 86400 + hour * 3600 + minute * 60 + second;
  return DateTime(seconds * TimeSpan::TicksPerSecond, kind);
}

DateTime DateTime::Now() {
  int64_t utc = CurrentUtcTicks();
  int64_t offset = UtcOffsetAt(utc).Ticks();
  return DateTime(utc + offset, DateTimeKind::Local, offset);
}

DateTime DateTime::UtcNow() { return DateTime(CurrentUtcTicks(), DateTimeKind::Utc); }

std::string DateTime::UtcDateText() {
  Civil c = CivilOf(UtcNow().ticks);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", c.year, c.month, c.day);
  return text;
}

TimeSpan DateTime::UtcOffsetAt(int64_t utcTicks) {
  {
    std::lock_guard lock(Overrides().mutex);
    if (Overrides().offset) return *Overrides().offset;
  }
  std::time_t t = static_cast<std::time_t>(FloorDiv(utcTicks - UnixEpochTicks, TimeSpan::TicksPerSecond));
  // localtime_r need not look at TZ again by itself; tzset makes a changed TZ count.
  tzset();
  std::tm local{};
  if (!localtime_r(&t, &local)) return TimeSpan();
  // timegm reads the local fields as if they were UTC, so the difference is the offset: a zone two
  // hours ahead gives 7200 seconds.
  return TimeSpan::FromSeconds(timegm(&local) - t);
}

int DateTime::Year() const { return CivilOf(ticks).year; }
int DateTime::Month() const { return CivilOf(ticks).month; }
int DateTime::Day() const { return CivilOf(ticks).day; }
int DateTime::Hour() const { return static_cast<int>(ticks / TimeSpan::TicksPerHour % 24); }
int DateTime::Minute() const { return static_cast<int>(ticks / TimeSpan::TicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(ticks / TimeSpan::TicksPerSecond % 60); }

int64_t DateTime::UtcOffsetOfLocal() const {
  if (utcOffset != NoOffset) return utcOffset;
  // The offset is a function of the UTC moment, which is what we are looking for: a second
  // pass corrects a first guess made within hours of a clock change.
  int64_t guess = ticks - UtcOffsetAt(ticks).Ticks();
  // With +1 h changing to +2 h at 01:00 UTC, local 01:30 first gets +2 h and a guess of 23:30 UTC
  // the day before, where this lookup finds the right +1 h.
  return UtcOffsetAt(guess).Ticks();
}

int64_t DateTime::ToBinary() const {
  if (kind != DateTimeKind::Local) {
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) |
                                (static_cast<uint64_t>(kind) << 62));
  }
  int64_t utc = ticks - UtcOffsetOfLocal();
  // In a zone ahead of UTC the first hours of year 1 fall below tick 0; one hour below is stored
  // as 2^62 - 36'000'000'000.
  if (utc < 0) utc += TicksCeiling;
  return static_cast<int64_t>(static_cast<uint64_t>(utc) | LocalBit);
}

DateTime DateTime::FromBinary(int64_t data) {
  uint64_t bits = static_cast<uint64_t>(data);
  int64_t field = static_cast<int64_t>(bits & TicksMask);
  switch (bits >> 62) {
    case 0: return DateTime(field, DateTimeKind::Unspecified);
    case 1: return DateTime(field, DateTimeKind::Utc);
    case 2: {
      // Offsets stay within a day, so a field this close to the ceiling is a wrapped moment
      // before year 1 (see ToBinary).
      int64_t utc = field > TicksCeiling - TimeSpan::TicksPerDay ? field - TicksCeiling : field;
      int64_t offset = UtcOffsetAt(utc).Ticks();
      return DateTime(utc + offset, DateTimeKind::Local, offset);
    }
    default: throw std::invalid_argument("unknown date kind 3");
  }
}

DateTime operator+(const DateTime& a, TimeSpan span) {
  if ((span.Ticks() > 0 && a.ticks > DateTime::MaxTicks - span.Ticks()) ||
      (span.Ticks() < 0 && a.ticks < -span.Ticks())) {
    throw std::invalid_argument("date outside the years 1 to 9999");
  }
  // The offset stored in `a` is not passed on, since the sum may lie beyond a clock change;
  // ToBinary looks it up anew.
  return DateTime(a.ticks + span.Ticks(), a.kind);
}

void DateTime::SetClockForTesting(std::function<int64_t()> utcTicks) {
  std::lock_guard lock(Overrides().mutex);
  Overrides().clock = std::move(utcTicks);
}

void DateTime::SetUtcOffsetForTesting(std::optional<TimeSpan> offset) {
  std::lock_guard lock(Overrides().mutex);
  Overrides().offset = offset;
}

}  // namespace engine
