/*
 * Hands out cache-line-aligned slots by size class. Allocate takes the lowest freed slot of the
 * class, else the next unused one of its newest slab, else a new slab. Free must get the size
 * given to Allocate, since the size alone selects the heap or the class.
 */
#include "engine/core/slab_pool.h"

#include <algorithm>
#include <functional>
#include <new>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

bool FromHeap(std::size_t bytes) { return !kPooled || bytes == 0 || bytes > SlabPool::kLargestSlot; }
// Rounds up to whole lines, counted from zero: 1 to 64 bytes give 0, 65 gives 1 and 1024 gives 15.
std::size_t ClassOf(std::size_t bytes) { return (bytes + SlabPool::kLine - 1) / SlabPool::kLine - 1; }

}  // namespace

SlabPool::~SlabPool() {
  for (void* slab : slabs) ::operator delete(slab, std::align_val_t{kLine});
}

SlabPool& SlabPool::Shared() {
  static SlabPool* pool = new SlabPool;
  return *pool;
}

void* SlabPool::Allocate(std::size_t bytes) {
  if (FromHeap(bytes)) return ::operator new(bytes, std::align_val_t{kLine});
  const std::size_t slotBytes = (ClassOf(bytes) + 1) * kLine;
  std::lock_guard lock(mutex);
  SizeClass& c = classes[ClassOf(bytes)];
  if (!c.freed.empty()) {
    // Moves the lowest address to the back, where it can be popped.
    std::pop_heap(c.freed.begin(), c.freed.end(), std::greater<>());
    char* slot = c.freed.back();
    c.freed.pop_back();
    return slot;
  }
  if (c.next == c.end) {
    // The division rounds down: 192-byte slots give 85 per slab, 16320 bytes in all.
    const std::size_t slots = kSlabBytes / slotBytes;
    // Room is made first, so that a failure leaves the pool as it was.
    if (c.freed.capacity() < c.slots + slots) c.freed.reserve(std::max(c.slots + slots, 2 * c.freed.capacity()));
    if (slabs.size() == slabs.capacity()) slabs.reserve(2 * slabs.size() + 1);
    c.next = static_cast<char*>(::operator new(slots * slotBytes, std::align_val_t{kLine}));
    c.slots += slots;
    c.end = c.next + slots * slotBytes;
    slabs.push_back(c.next);
  }
  char* slot = c.next;
  c.next += slotBytes;
  return slot;
}

void SlabPool::Free(void* slot, std::size_t bytes) noexcept {
  if (!slot) return;
  if (FromHeap(bytes)) {
    ::operator delete(slot, std::align_val_t{kLine});
    return;
  }
  std::lock_guard lock(mutex);
  std::vector<char*>& freed = classes[ClassOf(bytes)].freed;
  // Cannot reallocate, as Allocate reserved room for every slot; this function is `noexcept`.
  freed.push_back(static_cast<char*>(slot));
  std::push_heap(freed.begin(), freed.end(), std::greater<>());
}

}  // namespace engine
