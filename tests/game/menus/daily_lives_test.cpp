/*
 * Drives the menu's free lives button under a replaced clock and checks its label, its state and
 * what a claim saves. A test first stores a "LastClaimTime", usually packed by PackedClaimAt, then
 * sets the clock and calls Open, which loads the menu and runs one frame; the button and label are
 * read after that. The order matters because the menu's start already checks the stored claim.
 * Clock and zone offset are static state shared by the whole process, so the fixture and the plain
 * packing test put them back when they end. Saved values are read from the file through a second
 * store.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/persistent_store.h"
#include "engine/platform/date_time.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui.h"
#include "game/menus/main_menu.h"
#include "game/services/ad_manager.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::LogLevel;
using engine::TimeSpan;

constexpr const char* kAvailable = "Claim your daily reward lives";
constexpr const char* kWaiting = "Claim daily reward in ";

/// The menu's free lives button under a clock the test sets: UTC ticks and the zone's offset.
class DailyLivesTest : public ServicesTest {
 protected:
  // The default moment is 12:00 UTC in a zone three hours ahead, so the local clock shows 15:00. A
  // test that needs another zone overrides the offset afterwards.
  DailyLivesTest() : ServicesTest(StoreOnDisk()) { SetClock(kNoon, TimeSpan::FromHours(3)); }
  // Both overrides outlive the fixture object unless cleared here, and the next test would then
  // run at a frozen time.
  ~DailyLivesTest() override {
    DateTime::SetClockForTesting(nullptr);
    DateTime::SetUtcOffsetForTesting(std::nullopt);
  }

  static inline const int64_t kNoon = DateTime::FromParts(2026, 3, 10, 12, 0, 0, DateTimeKind::Utc).Ticks();

  static void SetClock(int64_t utcTicks, TimeSpan offset) {
    DateTime::SetClockForTesting([utcTicks] { return utcTicks; });
    DateTime::SetUtcOffsetForTesting(offset);
  }
  /// The packed text a claim made at this UTC moment stores.
  static std::string PackedClaimAt(int64_t utcTicks) {
    // The clock moves to the claim's moment only while Now() is packed. It then goes back to
    // kNoon, not to whatever was set before, so a test that wants another present must call
    // SetClock after this. The zone offset is left as it is.
    DateTime::SetClockForTesting([utcTicks] { return utcTicks; });
    std::string text = std::to_string(DateTime::Now().ToBinary());
    DateTime::SetClockForTesting([] { return kNoon; });
    return text;
  }

  void Open() {
    ASSERT_TRUE(h.LoadScene("MainMenu"));
    h.Step();
  }
  static engine::Button& Button() { return *engine::GameObject::Find("Btn_FreeLives")->GetComponent<engine::Button>(); }
  static std::string Label() {
    return engine::GameObject::Find("Btn_FreeLives")->GetComponentInChildren<engine::Text>()->text();
  }
  /// Reads the saved file with a store of its own.
  std::optional<std::string> SavedText(const char* key) {
    // A second store sees just what has reached saves.db, so a value still held in memory by the
    // running game makes the check fail. A missing key comes back as nullopt, distinct from an
    // empty text.
    engine::PersistentStore fresh;
    EXPECT_TRUE(fresh.Open(h.DataDir() / "saves.db"));
    if (!fresh.HasKey(key)) return std::nullopt;
    return fresh.GetString(key);
  }
  int SavedLives() {
    engine::PersistentStore fresh;
    EXPECT_TRUE(fresh.Open(h.DataDir() / "saves.db"));
    // The fallback is a count that no test expects, so a missing key cannot pass for a real number
    // of lives.
    return fresh.GetInt("Lives", -999);
  }
};

TEST(PackedDate, AClaimStoresTheUtcMomentWithTheLocalKindAsANegativeNumber) {
  // 2026-03-10 15:30 local at +03:30 is 12:00 UTC.
  int64_t utc = DateTime::FromParts(2026, 3, 10, 12, 0, 0, DateTimeKind::Utc).Ticks();
  DateTime::SetClockForTesting([utc] { return utc; });
  DateTime::SetUtcOffsetForTesting(TimeSpan::FromMinutes(210));
  int64_t packed = DateTime::Now().ToBinary();
  EXPECT_LT(packed, 0);
  // The top two bits hold the kind. Local is binary 10, which sets the sign bit and makes the
  // packed number negative. The cast to unsigned keeps the shift from dragging the sign along.
  EXPECT_EQ(static_cast<uint64_t>(packed) >> 62, 2u);
  EXPECT_EQ(static_cast<int64_t>(static_cast<uint64_t>(packed) & ((uint64_t{1} << 62) - 1)), utc);
  // Read back in another zone, the same moment shows that zone's clock.
  DateTime::SetUtcOffsetForTesting(TimeSpan::FromHours(-5));
  // The packed number holds the UTC moment, not the local clock face: 12:00 UTC read at -05:00
  // gives hour 7, although 15:30 was showing when it was packed.
  DateTime back = DateTime::FromBinary(packed);
  EXPECT_EQ(back.Hour(), 7);
  EXPECT_EQ(back.Kind(), DateTimeKind::Local);
  EXPECT_EQ(DateTime::FromBinary(0).Ticks(), 0) << "\"0\" reads as 0001-01-01, never claimed";
  DateTime::SetClockForTesting(nullptr);
  DateTime::SetUtcOffsetForTesting(std::nullopt);
}

TEST_F(DailyLivesTest, NeverClaimedIsAvailable) {
  Open();
  EXPECT_TRUE(Button().interactable());
  EXPECT_EQ(Label(), kAvailable);
}

// One stored claim and the countdown it must give. The time left is 24 hours minus
// claimBeforeNowTicks, so a claim one hour old leaves 23:00:00.
struct CountdownCase {
  const char* name;
  int64_t claimBeforeNowTicks;  // negative: the stored claim lies in the future
  TimeSpan offsetAtClaim;
  TimeSpan offsetNow;
  const char* label;  // nullptr: available
};

class CountdownTest : public DailyLivesTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, LabelAndButtonFollowTheTimeLeft) {
  const CountdownCase& c = GetParam();
  // The claim's offset must be in place before PackedClaimAt reads the local time. The present
  // offset follows with SetClock, so the two may differ as they do after a journey.
  DateTime::SetUtcOffsetForTesting(c.offsetAtClaim);
  engine::PlayerPrefs::SetString("LastClaimTime", PackedClaimAt(kNoon - c.claimBeforeNowTicks));
  SetClock(kNoon, c.offsetNow);
  Open();
  if (c.label) {
    EXPECT_FALSE(Button().interactable());
    EXPECT_EQ(Label(), std::string(kWaiting) + c.label);
  } else {
    EXPECT_TRUE(Button().interactable());
    EXPECT_EQ(Label(), kAvailable);
  }
}

constexpr int64_t kHour = TimeSpan::TicksPerHour;
constexpr int64_t kSecond = TimeSpan::TicksPerSecond;
const TimeSpan kTehran = TimeSpan::FromMinutes(210);

// Fractions are cut, not rounded: 23:59:59.5 left shows 23:59:59, and half a second or a single
// tick left shows 00:00:00 with the button still disabled. It opens at exactly 24 hours. A claim
// two hours in the future leaves 26 hours, shown as 02:00:00 because whole days are dropped.
INSTANTIATE_TEST_SUITE_P(
    Countdown, CountdownTest,
    ::testing::Values(CountdownCase{"HalfASecondAfterAClaim", kSecond / 2, kTehran, kTehran, "23:59:59"},
                      CountdownCase{"UnderASecondLeft", 24 * kHour - kSecond / 2, kTehran, kTehran, "00:00:00"},
                      CountdownCase{"OneTickLeft", 24 * kHour - 1, kTehran, kTehran, "00:00:00"},
                      CountdownCase{"ExactlyADayLater", 24 * kHour, kTehran, kTehran, nullptr},
                      CountdownCase{"TwoDaysLater", 48 * kHour, kTehran, kTehran, nullptr},
                      CountdownCase{"ClockSetBackTwoHours", -2 * kHour, kTehran, kTehran, "02:00:00"},
                      CountdownCase{"ZoneChangedSinceTheClaim", kHour, kTehran, TimeSpan::FromHours(-5), "23:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyLivesTest, ButtonTurnsAvailableByItselfWhenTheWaitEnds) {
  // The claim is one second short of a day old, so one second is left when the menu opens. Moving
  // the clock on by that second reaches exactly 24 hours, and a single frame must notice it
  // without a reload.
  engine::PlayerPrefs::SetString("LastClaimTime", PackedClaimAt(kNoon - 24 * kHour + kSecond));
  Open();
  ASSERT_FALSE(Button().interactable());
  SetClock(kNoon + kSecond, TimeSpan::FromHours(3));
  h.Step();
  EXPECT_TRUE(Button().interactable());
  EXPECT_EQ(Label(), kAvailable);
}

TEST_F(DailyLivesTest, AClaimAddsFiftyToTheDefaultAndSavesTheMomentThenWaits) {
  Open();
  h.Click("Btn_FreeLives");
  EXPECT_EQ(SavedLives(), 100) << "missing lives read as 50";
  // PackedClaimAt packs with the fixture's own offset and leaves the clock at kNoon, so this
  // comparison does not disturb the countdown checks below.
  EXPECT_EQ(SavedText("LastClaimTime"), PackedClaimAt(kNoon));
  EXPECT_FALSE(Button().interactable());
  EXPECT_EQ(Label(), std::string(kWaiting) + "00:00:00") << "exactly 24 hours left, whole days not shown";
  h.Click("Btn_FreeLives");
  EXPECT_EQ(SavedLives(), 100) << "a disabled button claims nothing";
}

TEST_F(DailyLivesTest, AClaimAddsFiftyToTheStoredLives) {
  engine::PlayerPrefs::SetInt("Lives", 7);
  Open();
  h.Click("Btn_FreeLives");
  EXPECT_EQ(SavedLives(), 57);
}

TEST_F(DailyLivesTest, AMenuWithoutTheFreeLivesButtonStopsItsStartThereWithAnError) {
  engine::GameObject::Create("BareMenu")->AddComponent<MainMenu>();
  // Three frames give three failed daily checks, and the broken start adds at least one more
  // error, hence the lower bound of four.
  h.Step(3);
  EXPECT_TRUE(h.Log().Contains("no active scene object \"Btn_FreeLives\" with a button"));
  EXPECT_FALSE(AdManager::Instance) << "the steps after the button's lookup did not run";
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 4) << "the daily check fails on every frame";
}

// Each parameter is a saved text that cannot be turned into a claim time. The check must report it
// rather than treat it as never claimed or as a running wait.
class DamagedClaimTest : public DailyLivesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedClaimTest, StopsTheCheckWithAnErrorOnEveryFrameAndKeepsTheButton) {
  engine::PlayerPrefs::SetString("LastClaimTime", GetParam());
  Open();
  h.Step(2);
  int errors = 0;
  // Lines are counted only when they are errors and also name the file and the key, so unrelated
  // errors do not enter the sum. Open runs one frame and Step(2) two more: three frame checks plus
  // the start check make four.
  for (const std::string& line : h.Log().Lines())
    errors += line.starts_with("[error]") && line.find("saves.db: \"LastClaimTime\"") != std::string::npos;
  EXPECT_EQ(errors, 4) << "the start check and one check per frame";
  EXPECT_TRUE(Button().interactable()) << "the button keeps its state from the scene";
}

// "12 " shows that trailing characters count as damage, and the twenty-digit text does not fit in
// 64 bits. The last one fits, but sets all 62 bits below the kind, which is beyond the dates that
// can be read.
INSTANTIATE_TEST_SUITE_P(Damaged, DamagedClaimTest,
                         ::testing::Values("yesterday", "", "12 ", "99999999999999999999", "-1",
                                           "4611686018427387903"));

}  // namespace
}  // namespace game::test
