// The lines one peer causes: a few per interval as they come, the rest as one count.

#include <gtest/gtest.h>

#include "engine/net/peer_log.h"

namespace engine {
namespace {

// Passes a PeerLog made-up times in seconds and counts the lines that reach the log. Within an
// interval of one second the first kBurst lines are written and the rest just counted; Tick, once
// the interval is over, or Flush writes that count as a single line.
TEST(PeerLog, WritesABurstThenCountsTheRestOncePerInterval) {
  LogCapture log;
  Log::SetStderr(false);
  PeerLog peer("Client 3");
  // The times run from 0 to 0.49 over and over, so all 1000 lines fall in one interval.
  for (int i = 0; i < 1000; ++i) peer.Warning(0.01 * (i % 50), "dropped " + std::to_string(i));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), PeerLog::kBurst) << "the first few, as they came";
  EXPECT_TRUE(log.Has(LogLevel::Warning, "dropped 0"));
  peer.Tick(0.99);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), PeerLog::kBurst) << "the interval is not over";
  peer.Tick(1.0);
  // 1000 lines less the 3 of the burst.
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Client 3: 997 more lines like these were not written"));
  peer.Warning(1.5, "again");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "again")) << "a new interval writes again";
  peer.Flush();
  // The two beyond the burst are the count line and "again".
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), PeerLog::kBurst + 2) << "nothing held back, no count";
}

TEST(PeerLog, FlushWritesWhatIsHeldBackWhenThePeerGoes) {
  LogCapture log;
  Log::SetStderr(false);
  PeerLog peer("The server");
  for (int i = 0; i < PeerLog::kBurst + 2; ++i) peer.Write(0, LogLevel::Error, "failed");
  peer.Flush();
  EXPECT_EQ(log.Count(LogLevel::Error, "failed"), PeerLog::kBurst);
  // The count comes as a warning although the lines held back were errors.
  EXPECT_TRUE(log.Has(LogLevel::Warning, "The server: 2 more lines like these were not written"));
}

}  // namespace
}  // namespace engine
