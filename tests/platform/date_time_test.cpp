/*
 * Checks that DateTime converts between calendar parts, ticks and a packed 64-bit number, and that
 * TimeSpan splits and adds up ticks. In the packed form bit 62 marks UTC and bit 63 marks local
 * time, whose ticks are stored as UTC; unspecified times carry neither bit. So local values depend
 * on the zone in force when they are packed and unpacked, which the tests choose through TZ or a
 * fixed offset. Clock, offset and TZ are shared by the process and are restored after each test.
 */
#include "engine/platform/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;

// POSIX zone rules, so the tests do not depend on the installed zone database.
constexpr const char* TehranLike = "<+0330>-03:30";
// POSIX offsets count west of UTC, so CET-1 is one hour ahead. Summer time runs from the last
// Sunday of March to the last Sunday of October, week 5 meaning the last, and ends at 03:00.
constexpr const char* Berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* NewYork = "EST5EDT,M3.2.0,M11.1.0";

// 738,945 days after 0001-01-01, at 864,000,000,000 ticks a day.
constexpr int64_t TicksOf20240301 = 638'448'480'000'000'000;  // 2024-03-01 00:00

class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Left without a value when TZ is unset, so TearDown knows to remove the variable again
    // instead of setting it.
    if (tz) savedTz = tz;
  }
  void TearDown() override {
    if (savedTz) {
      setenv("TZ", savedTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    DateTime::SetClockForTesting(nullptr);
    DateTime::SetUtcOffsetForTesting(std::nullopt);
  }
  // Does not call tzset, so DateTime has to notice the new zone by itself.
  static void Zone(const char* tz) { setenv("TZ", tz, 1); }
  static void ClockAt(DateTime utc) {
    int64_t ticks = utc.Ticks();
    DateTime::SetClockForTesting([ticks] { return ticks; });
  }

  std::optional<std::string> savedTz;
};

TEST_F(DateTimeTest, CalendarPartsRoundTrip) {
  struct Case {
    int y, mo, d, h, mi, s;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0},       {1970, 1, 1, 0, 0, 0},    {2000, 2, 29, 12, 30, 15},
      {2024, 3, 1, 0, 0, 0},    {2023, 12, 31, 23, 59, 59}, {1900, 3, 1, 1, 2, 3},
      {9999, 12, 31, 23, 59, 59},
  };
  for (const Case& c : cases) {
    DateTime t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, DateTimeKind::Utc);
    EXPECT_EQ(t.Year(), c.y);
    EXPECT_EQ(t.Month(), c.mo);
    EXPECT_EQ(t.Day(), c.d);
    EXPECT_EQ(t.Hour(), c.h);
    EXPECT_EQ(t.Minute(), c.mi);
    EXPECT_EQ(t.Second(), c.s);
  }
  EXPECT_EQ(DateTime::FromParts(1, 1, 1, 0, 0, 0, DateTimeKind::Utc).Ticks(), 0);
  EXPECT_EQ(DateTime::FromParts(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc).Ticks(), DateTime::UnixEpochTicks);
  EXPECT_EQ(DateTime::FromParts(2024, 3, 1, 0, 0, 0, DateTimeKind::Utc).Ticks(), TicksOf20240301);
  // The last second starts 9,999,999 ticks before the last tick, as a second has 10,000,000.
  EXPECT_EQ(DateTime::FromParts(9999, 12, 31, 23, 59, 59, DateTimeKind::Utc).Ticks(),
            DateTime::MaxTicks - 9'999'999);
}

TEST_F(DateTimeTest, ImpossibleDatesThrow) {
  struct Case {
    int y, mo, d;
  };
  // 1900 is no leap year, being divisible by 100 but not by 400; 2000-02-29 is accepted above.
  for (Case c : {Case{2023, 2, 29}, Case{1900, 2, 29}, Case{2024, 4, 31}, Case{2024, 13, 1},
                 Case{0, 1, 1}, Case{10000, 1, 1}, Case{2024, 1, 0}}) {
    EXPECT_THROW(DateTime::FromParts(c.y, c.mo, c.d, 0, 0, 0, DateTimeKind::Utc),
                 std::invalid_argument)
        << c.y << "-" << c.mo << "-" << c.d;
  }
  EXPECT_THROW(DateTime(-1, DateTimeKind::Utc), std::invalid_argument);
  EXPECT_THROW(DateTime(DateTime::MaxTicks, DateTimeKind::Utc) + TimeSpan(1), std::invalid_argument);
}

TEST_F(DateTimeTest, UtcAndUnspecifiedPackTheirTicksUnderTheKindBits) {
  DateTime utc(TicksOf20240301, DateTimeKind::Utc);
  EXPECT_EQ(utc.ToBinary(), TicksOf20240301 | (int64_t{1} << 62));
  EXPECT_EQ(DateTime::FromBinary(utc.ToBinary()), utc);

  DateTime plain(TicksOf20240301, DateTimeKind::Unspecified);
  EXPECT_EQ(plain.ToBinary(), TicksOf20240301);
  EXPECT_EQ(DateTime::FromBinary(plain.ToBinary()), plain);

  // The "never claimed" value.
  DateTime never = DateTime::FromBinary(0);
  EXPECT_EQ(never.Ticks(), 0);
  EXPECT_EQ(never.Kind(), DateTimeKind::Unspecified);
}

TEST_F(DateTimeTest, LocalTimePacksAsUtcWithTheSignBit) {
  Zone(TehranLike);
  DateTime noon = DateTime::FromParts(2024, 3, 1, 12, 0, 0, DateTimeKind::Local);
  // 12:00 at +03:30 is 08:30 UTC, or 638,448,786,000,000,000 ticks. Setting bit 63 takes 2^63 off
  // the signed value, which gives the number below.
  int64_t packed = noon.ToBinary();
  // 08:30 UTC with bit 63 set.
  EXPECT_EQ(std::to_string(packed), "-8584923250854775808");
  DateTime back = DateTime::FromBinary(packed);
  EXPECT_EQ(back, noon);
  EXPECT_EQ(back.Hour(), 12);
}

TEST_F(DateTimeTest, LocalRoundTripsAcrossDaylightSaving) {
  Zone(Berlin);
  struct Case {
    int month, day;
    int utcHour;  // of 12:00 local
  };
  // Noon in Berlin is 11:00 UTC in January and 10:00 UTC in July, so the offset must come from the
  // date being packed and not from today.
  for (Case c : {Case{1, 15, 11}, Case{7, 1, 10}}) {
    DateTime local = DateTime::FromParts(2024, c.month, c.day, 12, 0, 0, DateTimeKind::Local);
    int64_t utcTicks = DateTime::FromParts(2024, c.month, c.day, c.utcHour, 0, 0, DateTimeKind::Utc).Ticks();
    EXPECT_EQ(local.ToBinary(), static_cast<int64_t>(static_cast<uint64_t>(utcTicks) | (uint64_t{1} << 63)))
        << c.month;
    EXPECT_EQ(DateTime::FromBinary(local.ToBinary()), local) << c.month;
  }
}

TEST_F(DateTimeTest, RepeatedHourOfAClockChangeKeepsItsMoment) {
  Zone(Berlin);
  // 2024-10-27: 02:30 local happens at 00:30 UTC (summer time) and again at 01:30 UTC.
  DateTime first = DateTime::FromParts(2024, 10, 27, 0, 30, 0, DateTimeKind::Utc);
  DateTime second = DateTime::FromParts(2024, 10, 27, 1, 30, 0, DateTimeKind::Utc);
  ClockAt(first);
  DateTime a = DateTime::Now();
  ClockAt(second);
  DateTime b = DateTime::Now();
  EXPECT_EQ(a.Ticks(), b.Ticks());
  EXPECT_EQ(a.Hour(), 2);
  // The mask drops bits 62 and 63 and leaves the UTC ticks. Both values read 02:30 with equal
  // ticks, so a value from Now must also carry which of the two hours it belongs to.
  EXPECT_EQ(a.ToBinary() & ((int64_t{1} << 62) - 1), first.Ticks());
  EXPECT_EQ(b.ToBinary() & ((int64_t{1} << 62) - 1), second.Ticks());
}

TEST_F(DateTimeTest, StoredMomentReadsInTheCurrentZone) {
  Zone(TehranLike);
  int64_t packed = DateTime::FromParts(2024, 3, 1, 12, 0, 0, DateTimeKind::Local).ToBinary();
  Zone(NewYork);  // a change of TZ between calls must count
  DateTime there = DateTime::FromBinary(packed);
  EXPECT_EQ(there.Kind(), DateTimeKind::Local);
  EXPECT_EQ(there.Day(), 1);
  EXPECT_EQ(there.Hour(), 3);  // 08:30 UTC in EST
  EXPECT_EQ(there.Minute(), 30);
}

TEST_F(DateTimeTest, LocalMomentsAtTheEndsOfTheRangeRoundTrip) {
  struct Case {
    const char* zone;
    int y, mo, d, h;
  };
  // Year 1 east of UTC falls before tick 0 in UTC; year 9999 west of UTC falls after the last tick.
  for (Case c : {Case{TehranLike, 1, 1, 1, 1}, Case{NewYork, 9999, 12, 31, 22}}) {
    Zone(c.zone);
    // 01:00 on the first day at +03:30 is 2.5 hours before tick 0, and 22:00 on the last day at
    // -05:00 is 3 hours past the end.
    DateTime local = DateTime::FromParts(c.y, c.mo, c.d, c.h, 0, 0, DateTimeKind::Local);
    int64_t packed = local.ToBinary();
    EXPECT_LT(packed, 0) << c.zone;
    EXPECT_EQ(DateTime::FromBinary(packed), local) << c.zone;
  }
}

TEST_F(DateTimeTest, ValuesOutsideTheYearsOneTo9999AreRejected) {
  Zone(TehranLike);
  const int64_t kind3 = static_cast<int64_t>(uint64_t{3} << 62);
  const int64_t utcBit = int64_t{1} << 62;
  const int64_t localBit = static_cast<int64_t>(uint64_t{1} << 63);
  // In turn: both kind bits set, one tick past the range without a kind and as UTC, a local value
  // whose UTC moment fits but which ends 3.5 hours past the range in this zone, and all bits set.
  for (int64_t data : {kind3, DateTime::MaxTicks + 1, utcBit | (DateTime::MaxTicks + 1),
                       localBit | DateTime::MaxTicks, int64_t{-1}}) {
    EXPECT_THROW(DateTime::FromBinary(data), std::invalid_argument) << data;
  }
}

TEST_F(DateTimeTest, TimeSpanComponentsTruncateTowardZero) {
  struct Case {
    TimeSpan span;
    int64_t days;
    int hours, minutes, seconds;
    double totalSeconds;
  };
  // Each part is what remains after the larger ones, cut toward zero: 26 hours give 1 day and 2
  // hours, and -90 minutes give -1 and -30 rather than -2 and 30.
  const Case cases[] = {
      {TimeSpan::FromHours(24) - TimeSpan::FromSeconds(1), 0, 23, 59, 59, 86399},
      {TimeSpan::FromHours(26), 1, 2, 0, 0, 93600},
      {TimeSpan(TimeSpan::TicksPerSecond / 2), 0, 0, 0, 0, 0.5},
      {TimeSpan(TimeSpan::TicksPerSecond - 1), 0, 0, 0, 0, 0.9999999},
      {-TimeSpan::FromMinutes(90), 0, -1, -30, 0, -5400},
      {TimeSpan(), 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.span.Days(), c.days) << c.span.Ticks();
    EXPECT_EQ(c.span.Hours(), c.hours) << c.span.Ticks();
    EXPECT_EQ(c.span.Minutes(), c.minutes) << c.span.Ticks();
    EXPECT_EQ(c.span.Seconds(), c.seconds) << c.span.Ticks();
    EXPECT_DOUBLE_EQ(c.span.TotalSeconds(), c.totalSeconds) << c.span.Ticks();
  }
}

TEST_F(DateTimeTest, DifferenceIsThePlainTickDifference) {
  DateTime utc(TicksOf20240301 + 5, DateTimeKind::Utc);
  DateTime local(TicksOf20240301, DateTimeKind::Local);
  // The five ticks come out unchanged although the kinds differ: subtraction does not convert to a
  // common zone.
  EXPECT_EQ((utc - local).Ticks(), 5);
  EXPECT_EQ((local - utc).Ticks(), -5);
  EXPECT_EQ((local + TimeSpan::FromHours(24)) - local, TimeSpan::FromHours(24));
  EXPECT_EQ((local + TimeSpan::FromHours(1)).Kind(), DateTimeKind::Local);
}

TEST_F(DateTimeTest, ClockAndOffsetCanBeFixed) {
  ClockAt(DateTime::FromParts(2024, 3, 1, 22, 0, 0, DateTimeKind::Utc));
  DateTime::SetUtcOffsetForTesting(TimeSpan::FromMinutes(210));
  DateTime now = DateTime::Now();
  EXPECT_EQ(now.Kind(), DateTimeKind::Local);
  // 22:00 UTC plus 210 minutes is 01:30 on the next day.
  EXPECT_EQ(now.Day(), 2);
  EXPECT_EQ(now.Hour(), 1);
  EXPECT_EQ(now.Minute(), 30);
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateTime::UtcNow().Hour(), 22);
  EXPECT_EQ(DateTime::FromBinary(now.ToBinary()), now);
}

TEST_F(DateTimeTest, SystemClockAndZoneAreUsedWhenNotFixed) {
  Zone(TehranLike);
  int64_t before = DateTime::UnixEpochTicks + int64_t{std::time(nullptr)} * TimeSpan::TicksPerSecond;
  DateTime utc = DateTime::UtcNow();
  DateTime local = DateTime::Now();
  // time() cuts to whole seconds, so the upper bound adds one.
  int64_t after = DateTime::UnixEpochTicks + (int64_t{std::time(nullptr)} + 1) * TimeSpan::TicksPerSecond;
  EXPECT_GE(utc.Ticks(), before);
  EXPECT_LT(utc.Ticks(), after);
  EXPECT_EQ(DateTime::UtcOffsetAt(utc.Ticks()), TimeSpan::FromMinutes(210));
  // Now is read after UtcNow, so the difference is 210 minutes plus the time between the calls; up
  // to a minute is allowed.
  EXPECT_GE((local - utc).Ticks(), TimeSpan::FromMinutes(210).Ticks());
  EXPECT_LT((local - utc).Ticks(), TimeSpan::FromMinutes(211).Ticks());
}

TEST_F(DateTimeTest, UtcDateTextIsTheUtcDay) {
  Zone(TehranLike);  // local is already the next day here; the text must not follow it
  struct Case {
    int y, mo, d, h, mi, s;
    const char* text;
  };
  // 23:59:59 UTC on March 1 is 03:29:59 on March 2 in this zone. Year 5 is padded to four digits.
  for (Case c : {Case{2024, 3, 1, 23, 59, 59, "20240301"}, Case{2024, 3, 2, 0, 0, 0, "20240302"},
                 Case{5, 1, 9, 12, 0, 0, "00050109"}}) {
    ClockAt(DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, DateTimeKind::Utc));
    EXPECT_EQ(DateTime::UtcDateText(), c.text);
  }
}

}  // namespace
