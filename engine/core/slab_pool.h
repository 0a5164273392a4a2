#pragma once
// Memory for the objects that each frame's passes walk one after another: components (a
// transform is one) and what the physics world keeps per body and collider. Taken from the
// general heap, an object lies among everything else allocated around it, so a pass over
// thousands of them waits on memory at every one; here each size class (whole cache lines) has
// slabs of its own, filled in address order, so that objects made one after another lie one
// after another and the cache fetches ahead of the pass.

#include <cstddef>
#include <mutex>
#include <vector>

namespace engine {

class SlabPool {
 public:
  /// Size classes go up to this; larger objects come from the heap.
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kLargestSlot = 16 * kLine;

  SlabPool() = default;
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;
  ~SlabPool();

  /// The pool of every class declared ENGINE_SLAB_ALLOCATED (never destroyed: objects may be
  /// freed during static destruction).
  static SlabPool& Shared();

  /// A slot of at least `bytes`, aligned to a cache line. Freed slots are handed out again
  /// lowest address first, so that a scene made again after a reload lies in order too.
  /// Thread-safe. Under AddressSanitizer every slot comes from the heap, so that a use after
  /// free is still caught rather than landing in a reused slot.
  void* Allocate(std::size_t bytes);
  /// Gives back a slot from Allocate(`bytes`); it stays with the pool for reuse.
  void Free(void* slot, std::size_t bytes) noexcept;

 private:
  static constexpr std::size_t kSlabBytes = 16 * 1024;
  struct SizeClass {
    char* next = nullptr;  // the unused rest of the newest slab
    char* end = nullptr;
    std::size_t slots = 0;  // in all its slabs
    // Freed slots as a heap with the lowest address on top, with room for every slot of every
    // slab, so that freeing never allocates.
    std::vector<char*> freed;
  };
  std::mutex mutex;
  SizeClass classes[kLargestSlot / kLine];
  std::vector<void*> slabs;
};

}  // namespace engine

/// Class-level allocation from `pool` (a SlabPool) for the class and every class derived from it.
#define ENGINE_SLAB_ALLOCATED_FROM(pool)                                                     \
  static void* operator new(std::size_t bytes) { return (pool).Allocate(bytes); }            \
  static void operator delete(void* slot, std::size_t bytes) noexcept { (pool).Free(slot, bytes); }

/// From the shared pool.
#define ENGINE_SLAB_ALLOCATED ENGINE_SLAB_ALLOCATED_FROM(::engine::SlabPool::Shared())

/// From a pool of the class's own, for a kind that a pass walks alone: its objects lie side by
/// side rather than between the other objects of their size.
#define ENGINE_SLAB_ALLOCATED_APART                \
  static ::engine::SlabPool& OwnSlabs() {          \
    static auto* pool = new ::engine::SlabPool;    \
    return *pool;                                  \
  }                                                \
  ENGINE_SLAB_ALLOCATED_FROM(OwnSlabs())
