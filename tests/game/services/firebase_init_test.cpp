/*
 * Drives FirebaseInit through its dependency check and its daily count by configuring the
 * analytics SDK, creating the manager and stepping frames. The evidence comes from the event log
 * the SDK writes, the captured log lines and the stored last_open_day. Settings, clock and stored
 * day are put in place before the manager that has to work from them is created. Tests that need a
 * second manager either destroy the first and step a frame, or leave it alive on purpose to see
 * the newcomer remove itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/date_time.h"
#include "engine/platform/player_prefs.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::DateTime;
using engine::DateTimeKind;
using engine::LogLevel;

class FirebaseInitTest : public ServicesTest {
 protected:
  FirebaseInitTest() : ServicesTest(StoreOnDisk()) {}
  // The clock and the offset are static state of DateTime, so a value left behind would leak into
  // the next test run in the same process.
  ~FirebaseInitTest() override {
    DateTime::SetClockForTesting(nullptr);
    DateTime::SetUtcOffsetForTesting(std::nullopt);
  }

  /// Creates the manager as its start-up hook does; its Start runs with the next frame.
  static void Create() { engine::GameObject::Create("FirebaseInit")->AddComponent<FirebaseInit>(); }
  /// Steps frames until the dependency check and its continuation have run.
  void AwaitCheck() { ASSERT_TRUE(h.StepUntil(AnalyticsIdle, 10)); }

  // The parts are UTC and become one tick value that the clock keeps returning, so time stands
  // still until FixClock is called again.
  static void FixClock(int year, int month, int day, int hour, int minute) {
    int64_t ticks = DateTime::FromParts(year, month, day, hour, minute, 0, DateTimeKind::Utc).Ticks();
    DateTime::SetClockForTesting([ticks] { return ticks; });
  }

  /// Names of the events the analytics service received, in order.
  std::vector<std::string> Sent() const {
    // If the log does not exist, the stream fails to open, the loop never runs and the result is
    // empty. A line that is not JSON or has no name throws, which fails the test.
    std::vector<std::string> names;
    std::ifstream in(sdk::Analytics::EventLogPath());
    for (std::string line; std::getline(in, line);) names.push_back(nlohmann::json::parse(line).at("name"));
    return names;
  }
};

// The link is in place before the event is sent. Following it would change the target's text, so
// the unchanged word shows that nothing was written through it, and the warning shows that the
// refusal was reported.
TEST_F(FirebaseInitTest, AnEventLogReplacedByALinkIsNotFollowed) {
  std::filesystem::path events = sdk::Analytics::EventLogPath();
  std::filesystem::create_directories(events.parent_path());
  std::filesystem::path target = events.parent_path() / "elsewhere.txt";
  std::ofstream(target) << "precious";
  std::filesystem::create_symlink(target, events);
  sdk::Analytics::LogEvent("level_complete_s1");
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning,
                          "[analytics] cannot write \"" + events.string() + "\": it is a symbolic link"));
}

TEST_F(FirebaseInitTest, GateDropsEventsUntilReadyAndThenPassesThemFromAnyThread) {
  Set("analytics.check_delay", 60);  // the check stays open while the first events are sent
  Create();
  auto sendFromTwoThreads = [](const std::string& name) {
    // The worker holds name by reference, which stays valid because join comes before the lambda
    // returns.
    std::thread worker([&] { FirebaseInit::LogEventSafe(name + "_worker"); });
    FirebaseInit::LogEventSafe(name + "_main");
    worker.join();
  };
  sendFromTwoThreads("early");
  EXPECT_TRUE(Sent().empty());

  // The first manager got no frame before it is destroyed, so the day is still uncounted when the
  // second one starts. The step lets the destruction take effect; with the old Instance alive, the
  // new manager would destroy itself.
  sdk::Analytics::Reset();
  Set("analytics.check_delay", 0);
  engine::Destroy(FirebaseInit::Instance->gameObject());
  h.Step();
  Create();
  AwaitCheck();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Firebase Ready"));
  sendFromTwoThreads("late");
  std::vector<std::string> sent = Sent();
  // The check completes at the start of the frame in which the day is counted.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], "session_start");
  EXPECT_EQ(sent[1], "daily_active_user");
  // The two threads race, so their events are counted instead of being expected at a fixed index.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "late_main"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "late_worker"), 1);
}

struct StatusCase {
  const char* name;
  const char* status;
  // The Faulted row pairs this with the status Available, so only the fault can be what keeps
  // analytics off.
  bool faults;
  const char* errorLine;  // nullptr: no error line at all
};

class FirebaseStatusTest : public FirebaseInitTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FirebaseStatusTest, AnythingButAvailableKeepsAnalyticsOffForTheRun) {
  const StatusCase& c = GetParam();
  Set("analytics.status", c.status);
  Set("analytics.check_faults", c.faults);
  Create();
  AwaitCheck();
  FirebaseInit::LogEventSafe("level_complete_s1");
  EXPECT_FALSE(FirebaseInit::IsReady());
  EXPECT_TRUE(Sent().empty()) << "not even session_start";
  EXPECT_FALSE(h.Log().Has(LogLevel::Info, "Firebase Ready"));
  // A faulted check has to stay silent at error level, so the else branch counts all error lines
  // instead of looking for one text.
  if (c.errorLine)
    EXPECT_TRUE(h.Log().Has(LogLevel::Error, c.errorLine));
  else
    EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FirebaseStatusTest,
    ::testing::Values(StatusCase{"Unavailable", "UnavailableMissing", false, "Firebase Error: UnavailableMissing"},
                      StatusCase{"Faulted", "Available", true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct DayCase {
  const char* name;
  const char* stored;  // nullptr: key missing
  bool ready;          // analytics reported ready before the start
  bool counted;
};

class DailyOpenTest : public FirebaseInitTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(DailyOpenTest, FirstStartOfTheUtcDayIsStoredAndSentOnlyWhenReady) {
  const DayCase& c = GetParam();
  // 21:00 UTC plus 210 minutes is 00:30 on 21 March, so a record taken from local time would read
  // 20240321 and fail the check below.
  FixClock(2024, 3, 20, 21, 0);
  // Local time is already the next day; the record follows UTC.
  DateTime::SetUtcOffsetForTesting(engine::TimeSpan::FromMinutes(210));
  if (c.stored) engine::PlayerPrefs::SetString("last_open_day", c.stored);
  // The long delay keeps the check open through the few frames stepped here, so the day is counted
  // while analytics is still not ready.
  if (!c.ready) Set("analytics.check_delay", 60);
  Create();
  if (c.ready) AwaitCheck();
  h.Step();

  // A row that is not counted has to give a stored value, since the expected value would otherwise
  // be a null pointer.
  EXPECT_EQ(h.Store().GetString("last_open_day", ""), c.counted ? "20240320" : c.stored);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "DAU counted"), c.counted ? 1 : 0);
  std::vector<std::string> sent = Sent();
  bool dauSent = std::find(sent.begin(), sent.end(), "daily_active_user") != sent.end();
  // Storing the day does not depend on readiness, but sending does: FirstEverNotReady stores
  // 20240320 and logs the count, yet no event goes out.
  EXPECT_EQ(dauSent, c.counted && c.ready);
}

INSTANTIATE_TEST_SUITE_P(Days, DailyOpenTest,
                         ::testing::Values(DayCase{"FirstEverNotReady", nullptr, false, true},
                                           DayCase{"FirstEverReady", nullptr, true, true},
                                           DayCase{"NewDayReady", "20240319", true, true},
                                           DayCase{"SameDayReady", "20240320", true, false},
                                           DayCase{"SameDayNotReady", "20240320", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirebaseInitTest, TheDayIsOnDiskBeforeItsEventGoesOut) {
  // A crash right after the event must not count the day twice. An event log that cannot be
  // written says so in the log at the very moment of each event: the moment to look at the disk.
  // In the first frame the check completes ("session_start") and then the day is counted.
  FixClock(2024, 3, 20, 9, 0);
  // A directory sits where the log file should be, so opening it for writing fails for each event.
  std::filesystem::create_directories(sdk::Analytics::EventLogPath());
  const std::filesystem::path atEvent = h.DataDir() / "at-event.db";
  std::atomic<int> events = 0;
  int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view line) {
    if (line.find("[analytics] cannot write") == std::string_view::npos) return;
    // The first failure belongs to session_start and the second to daily_active_user. The copy is
    // taken inside the sink, before the logging call returns, so it holds just what was on disk at
    // that moment.
    if (++events == 2) h.CopySaveFile(atEvent);
  });
  Create();
  AwaitCheck();
  // The sink refers to locals of this test and has to go before they do. A failed assertion inside
  // AwaitCheck leaves only that helper, so this line is still reached.
  engine::Log::RemoveSink(sink);
  ASSERT_TRUE(h.Log().Has(LogLevel::Info, "DAU counted"));
  ASSERT_EQ(events, 2);
  // The copy is read instead of the live save, which would also show a day written after the
  // event.
  EXPECT_EQ(h.SavedText("last_open_day", atEvent), "20240320");
}

// Ten frames past midnight leave the stored day at the 20th, so the date is looked at when a
// manager starts and not while it runs. The second start then finds the 21st, which makes two
// counts in all.
TEST_F(FirebaseInitTest, DayThatBeginsDuringTheRunCountsAtTheNextStart) {
  Set("analytics.check_delay", 60);
  FixClock(2024, 3, 20, 23, 59);
  Create();
  h.Step();
  FixClock(2024, 3, 21, 0, 1);
  h.Step(10);
  EXPECT_EQ(h.Store().GetString("last_open_day", ""), "20240320");

  engine::Destroy(FirebaseInit::Instance->gameObject());
  h.Step();
  Create();
  h.Step();
  EXPECT_EQ(h.Store().GetString("last_open_day", ""), "20240321");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "DAU counted"), 2);
}

TEST_F(FirebaseInitTest, SecondManagerDestroysItselfAndStartsNoSecondCheck) {
  Create();
  AwaitCheck();
  // Both the object and the number of ready lines are compared, because a newcomer could leave
  // Instance alone and still start a check of its own.
  engine::GameObject* first = FirebaseInit::Instance->gameObject();
  Create();
  h.Step();
  AwaitCheck();
  EXPECT_EQ(FirebaseInit::Instance->gameObject(), first);
  EXPECT_TRUE(first->IsPersistent());
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Firebase Ready"), 1);
}

}  // namespace
}  // namespace game::test
