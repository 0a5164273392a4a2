/*
 * Checks two handler lists, Action and SharedAction, in which Add returns the token that Remove
 * needs to detach that handler. Handlers run in the order they were added and may change the list
 * during Invoke; SharedAction is also changed from several threads at once. Most handlers record
 * their runs in captured locals, which the tests compare after Invoke.
 */
#include "game/core/action.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace game {
namespace {

TEST(ActionTest, RunsHandlersInOrderAndRemovesOnlyTheTokenGiven) {
  Action action;
  std::string calls;
  ActionToken a = action.Add([&] { calls += "a"; });
  action.Add([&] { calls += "b"; });
  action.Add([&] { calls += "c"; });
  action.Invoke();
  EXPECT_EQ(calls, "abc");

  EXPECT_TRUE(action.Remove(a));
  EXPECT_FALSE(action.Remove(a));
  // Zero matches no handler, even with two still attached, so it can stand for "no token yet".
  EXPECT_FALSE(action.Remove(0));
  calls.clear();
  action.Invoke();
  EXPECT_EQ(calls, "bc");
  EXPECT_EQ(action.Count(), 2);
}

TEST(ActionTest, ThrowingHandlerStopsTheRestAndReachesTheCaller) {
  Action action;
  std::string calls;
  action.Add([&] { calls += "a"; });
  action.Add([] { throw std::runtime_error("boom"); });
  action.Add([&] { calls += "c"; });
  EXPECT_THROW(action.Invoke(), std::runtime_error);
  EXPECT_EQ(calls, "a");
}

TEST(ActionTest, ChangesMadeByHandlersApplyFromTheNextInvoke) {
  Action action;
  int added = 0;
  // Declared before Add because the handler captures it by reference and reads it only once Invoke
  // runs.
  ActionToken self = 0;
  self = action.Add([&] {
    action.Remove(self);
    action.Add([&] { ++added; });
  });
  action.Invoke();
  EXPECT_EQ(added, 0);
  action.Invoke();
  EXPECT_EQ(added, 1);
}

TEST(ActionTest, TokenOfOneListDoesNotRemoveAnotherListsHandler) {
  Action first;
  Action second;
  ActionToken stale = first.Add([] {});
  second.Add([] {});
  // Would fail if each list numbered its tokens from the same start.
  EXPECT_FALSE(second.Remove(stale));
  EXPECT_EQ(second.Count(), 1);
}

TEST(SharedActionTest, HandlerMayDetachItselfWhileRaised) {
  SharedAction action;
  int runs = 0;
  ActionToken token = 0;
  token = action.Add([&] {
    ++runs;
    // Could deadlock if Invoke held a non-recursive lock while calling handlers.
    action.Remove(token);
  });
  action.Invoke();
  action.Invoke();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(action.Count(), 0);
}

TEST(SharedActionTest, ConcurrentAttachAndDetachKeepTheList) {
  SharedAction action;
  ActionToken kept = action.Add([] {});
  constexpr int kThreads = 4;
  constexpr int kRounds = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ActionToken mine = action.Add([] {});
        action.Invoke();
        EXPECT_TRUE(action.Remove(mine));
      }
    });
  }
  for (auto& t : threads) t.join();
  // The 4 * 500 = 2000 add and remove pairs cancel out, leaving only the handler added first.
  EXPECT_EQ(action.Count(), 1);
  EXPECT_TRUE(action.Remove(kept));
}

}  // namespace
}  // namespace game
