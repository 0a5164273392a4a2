// Frames that make no object allocate nothing: what they need is made with the objects. Heap
// allocations are counted through operator new, as the benchmarks count them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/main_thread_dispatcher.h"
#include "tests/bench/allocation_counter.h"
#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

/// Heap allocations made while `run` ran.
template <class Run>
long AllocationsOf(Run&& run) {
  const uint64_t before = bench::AllocationCount();
  run();
  return static_cast<long>(bench::AllocationCount() - before);
}

using SteadyAllocationTest = PhysicsTest;

TEST_F(SteadyAllocationTest, DestroyingObjectsWithChildrenAndBodiesAllocatesNothing) {
  std::vector<GameObject*> crates;
  for (int i = 0; i < 12; ++i) {
    GameObject* crate = Crate("crate", {static_cast<float>(i) * 3, 0}, {1, 1}, RigidbodyType2D::Kinematic);
    GameObject* lid = Floor("lid", {static_cast<float>(i) * 3, 1}, {1, 0.2f});  // rides the crate's body
    lid->transform()->SetParent(crate->transform());
    crates.push_back(crate);
  }
  Frames(2);
  // Two rounds, so that storage the first round gave up would show in the second.
  for (int round = 0; round < 2; ++round) {
    long made = AllocationsOf([&] {
      for (int i = round * 6; i < round * 6 + 6; ++i) Destroy(crates[i]);
      Frames(1);
    });
    EXPECT_EQ(made, 0) << "round " << round;
  }
  EXPECT_EQ(physics->BodyCount(), 0);
  EXPECT_EQ(GameObject::Find("lid"), nullptr);
}

TEST_F(SteadyAllocationTest, ContactsBeginningAndEndingAfterTheObjectsWereMadeAllocateNothing) {
  Floor("floor", {0, -1}, {40, 1});
  std::vector<GameObject*> crates;
  for (int i = 0; i < 8; ++i)
    crates.push_back(Crate("crate", {static_cast<float>(i) * 2 - 8, 1.0f + static_cast<float>(i)}));
  Frames(1);  // starts the components
  long landing = AllocationsOf([&] { Frames(100); });
  for (GameObject* crate : crates) ASSERT_NEAR(crate->transform()->position().y, 0, 0.05f);
  long leaving = AllocationsOf([&] {
    for (GameObject* crate : crates) crate->transform()->SetPosition({crate->transform()->position().x, 5, 0});
    Frames(2);
  });
  EXPECT_EQ(landing, 0);
  EXPECT_EQ(leaving, 0);
}

TEST_F(SteadyAllocationTest, KinematicBodiesCarriedUpTogetherAllocateNothingOnceMade) {
  // A column of movers: once they move, each one's box reaches ahead to the one above.
  std::vector<GameObject*> column;
  for (int i = 0; i < 6; ++i)
    column.push_back(Crate("mover", {0, static_cast<float>(i) * 1.5f}, {1, 1}, RigidbodyType2D::Kinematic));
  Frames(1);
  long made = AllocationsOf([&] {
    for (int frame = 0; frame < 200; ++frame) {
      for (GameObject* mover : column) mover->transform()->Translate(0, 0.02f, 0);
      Frames(1);
    }
  });
  EXPECT_EQ(made, 0);
  EXPECT_NEAR(column[0]->transform()->position().y, 4, 1e-3f);
}

TEST_F(SteadyAllocationTest, ACircleTestSweptAcrossManyCollidersAllocatesNothing) {
  for (int i = 0; i < 40; ++i) Floor("tile", {static_cast<float>(i), 0}, {1, 1});
  for (int i = 0; i < 10; ++i) Crate("crate", {static_cast<float>(i) * 4, 1}, {1, 1}, RigidbodyType2D::Kinematic);
  Frames(1);
  // Each call sits further along, so the colliders kept near the last circle are looked up again.
  Collider2D* found[40] = {};
  long made = AllocationsOf([&] {
    for (int i = 0; i < 40; ++i) found[i] = Physics2D::OverlapCircle({static_cast<float>(i), 0.5f}, 3, {0xffffffffu});
  });
  EXPECT_EQ(made, 0);
  for (Collider2D* c : found) EXPECT_NE(c, nullptr);
}

TEST_F(SteadyAllocationTest, DeactivatingAndActivatingAnObjectWithABodyAllocatesNothingOnceDoneBefore) {
  GameObject* ball = Crate("ball", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
  Floor("shell", {0, 0}, {1.2f, 1.2f})->transform()->SetParent(ball->transform());
  Frames(2);
  ball->SetActive(false);
  Frames(1);
  ball->SetActive(true);
  Frames(1);
  long off = AllocationsOf([&] {
    ball->SetActive(false);
    Frames(1);
  });
  long on = AllocationsOf([&] {
    ball->SetActive(true);
    Frames(1);
  });
  EXPECT_EQ(off, 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(physics->BodyCount(), 1);
}

TEST(LogAllocationTest, ALineLongerThanAShortStringIsWrittenWithoutAllocatingOnceOneWas) {
  Log::SetStderr(false);
  const std::string message = "a line of the log too long to sit inside a string";
  Log::Info(message);
  EXPECT_EQ(AllocationsOf([&] { Log::Info(message); }), 0);
  LogCapture capture;
  Log::Info(message);
  EXPECT_TRUE(capture.Has(LogLevel::Info, message));
}

TEST(DispatcherAllocationTest, FramesWaitingOnADelayedCallDrainWithoutAllocating) {
  MainThreadDispatcher dispatcher;
  int ran = 0;
  dispatcher.PostAfter(1e9, [&] { ++ran; });
  dispatcher.Post([&] { ++ran; });
  EXPECT_EQ(dispatcher.Drain(), 1);
  EXPECT_EQ(AllocationsOf([&] {
              for (int frame = 0; frame < 10; ++frame) dispatcher.Drain();
            }),
            0);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(dispatcher.Empty());
}

}  // namespace
}  // namespace engine::test
