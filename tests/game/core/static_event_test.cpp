/*
 * Checks that handlers run in the order they subscribed, and that subscribing or unsubscribing
 * from several threads at once loses nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/core/static_event.h"

namespace game::test {
namespace {

TEST(StaticEvent, RaisesInSubscriptionOrderAndUnsubscribesOneHandler) {
  StaticEvent<std::string> event;
  std::vector<std::string> seen;
  ActionToken a = event.Subscribe([&](const std::string& id) { seen.push_back("a:" + id); });
  event.Subscribe([&](const std::string& id) { seen.push_back("b:" + id); });
  event.Raise("x");
  event.Unsubscribe(a);
  event.Raise("y");
  EXPECT_EQ(seen, (std::vector<std::string>{"a:x", "b:x", "b:y"}));
}

TEST(StaticEvent, SubscriptionsFromManyThreadsAtOnceAreNeverLost) {
  StaticEvent<int> event;
  std::atomic<int> calls = 0;
  std::vector<std::vector<ActionToken>> tokens(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread appends only to its own tokens[t], so the event is the only container the
      // threads contend for. 4 threads times 200 handlers gives the 800 calls expected below.
      for (int i = 0; i < 200; ++i) tokens[t].push_back(event.Subscribe([&](const int&) { ++calls; }));
    });
  for (auto& t : threads) t.join();
  event.Raise(1);
  EXPECT_EQ(calls, 800);

  threads.clear();
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Stepping by two drops 100 of each thread's 200 handlers, which leaves 4 * 100 = 400.
      for (size_t i = 0; i < tokens[t].size(); i += 2) event.Unsubscribe(tokens[t][i]);
    });
  for (auto& t : threads) t.join();
  calls = 0;
  event.Raise(1);
  EXPECT_EQ(calls, 400);
}

}  // namespace
}  // namespace game::test
