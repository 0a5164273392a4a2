#pragma once
// The components each per-frame hook reaches, kept as they start, enable, disable and go, so a
// frame visits only the components with work rather than every object.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace engine {

/// For each of Update, FixedUpdate and LateUpdate: the started, enabled components of objects
/// active in the hierarchy that override it (the engine keeps them so), in the order the frame
/// calls them (object creation order, then the object's component order). A component that
/// joins during a pass is called in that pass when its place is still ahead; one that leaves is
/// not called again. Main thread only.
class HookLists {
 public:
  /// Adds `c` to the lists of the hooks it overrides (a second join is ignored).
  void Join(Component& c);
  /// Takes `c` out of every list (nothing happens when it is not in one).
  void Leave(Component& c);
  void Clear();

  /// Calls `call(component)` for each component in the list of `hookBit`, in order.
  template <class Call>
  void Run(unsigned hookBit, Call&& call) {
    List& list = ListOf(hookBit);
    if (list.cursors.empty() && list.holes) Compact(list);
    list.cursors.push_back(0);
    size_t depth = list.cursors.size() - 1;
    for (; list.cursors[depth] < list.entries.size(); ++list.cursors[depth])
      if (Component* c = list.entries[list.cursors[depth]].component) call(c);
    list.cursors.pop_back();
  }

 private:
  struct Entry {
    uint64_t objectOrder;
    uint64_t componentOrder;
    Component* component;  // null once it left, until the list is compacted
  };
  struct List {
    std::vector<Entry> entries;
    size_t holes = 0;
    // Positions of the passes under way (a hook may run a nested frame).
    std::vector<size_t> cursors;
  };

  List& ListOf(unsigned hookBit) {
    return lists[hookBit == kHookUpdate ? 0 : hookBit == kHookFixedUpdate ? 1 : 2];
  }
  static void Insert(List& list, Component& c);
  static void Remove(List& list, Component& c);
  static void Compact(List& list);

  List lists[3];
};

}  // namespace engine
