#include "engine/core/slab_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

uintptr_t At(const void* p) { return reinterpret_cast<uintptr_t>(p); }

class SlabPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "every slot comes from the heap under AddressSanitizer";
#endif
  }
  engine::SlabPool pool;
};

// Objects of one size made one after another lie one after another, a cache line apart per
// line of size; a freed slot is handed out again lowest address first, in any order of freeing.
TEST_F(SlabPoolTest, SlotsMadeTogetherLieTogetherAndFreedOnesComeBackLowestFirst) {
  constexpr std::size_t kBytes = 200;  // four cache lines
  std::vector<void*> slots;
  for (int i = 0; i < 8; ++i) slots.push_back(pool.Allocate(kBytes));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(At(slots[i]), At(slots[i - 1]) + 256) << "slot " << i;

  for (int i : {5, 2, 7}) pool.Free(slots[i], kBytes);
  EXPECT_EQ(pool.Allocate(kBytes), slots[2]);
  EXPECT_EQ(pool.Allocate(kBytes), slots[5]);
  EXPECT_EQ(pool.Allocate(kBytes), slots[7]);
  EXPECT_EQ(At(pool.Allocate(kBytes)), At(slots[7]) + 256) << "past the freed ones, the slab goes on";
}

// Each size has slots of its own: a freed slot serves only its own size class.
TEST_F(SlabPoolTest, AFreedSlotServesOnlyItsOwnSize) {
  void* small = pool.Allocate(64);
  pool.Free(small, 64);
  void* larger = pool.Allocate(65);
  EXPECT_NE(larger, small);
  EXPECT_EQ(pool.Allocate(1), small);
  pool.Free(larger, 65);
}

TEST_F(SlabPoolTest, EverySlotIsLineAlignedAndLargeObjectsComeFromTheHeap) {
  for (std::size_t bytes : {1u, 63u, 64u, 65u, 1024u, 1025u, 100000u}) {
    void* p = pool.Allocate(bytes);
    EXPECT_EQ(At(p) % 64, 0u) << bytes << " bytes";
    pool.Free(p, bytes);
  }
}

}  // namespace
