#include "engine/core/hook_lists.h"

#include <algorithm>
#include <tuple>

#include "engine/core/game_object.h"

namespace engine {

namespace {
constexpr unsigned kHookBits[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};

std::tuple<uint64_t, uint64_t> OrderOf(const Component& c) {
  return {c.gameObject()->CreationIndex(), c.AttachOrder()};
}
}  // namespace

void HookLists::Join(Component& c) {
  for (int i = 0; i < 3; ++i)
    if (c.HookMask() & kHookBits[i]) Insert(lists[i], c);
}

void HookLists::Leave(Component& c) {
  for (int i = 0; i < 3; ++i)
    if (c.HookMask() & kHookBits[i]) Remove(lists[i], c);
}

void HookLists::Clear() {
  for (List& list : lists) {
    list.entries.clear();
    list.holes = 0;
  }
}

void HookLists::Insert(List& list, Component& c) {
  auto key = OrderOf(c);
  auto at = std::lower_bound(list.entries.begin(), list.entries.end(), key, [](const Entry& e, const auto& k) {
    return std::tuple(e.objectOrder, e.componentOrder) < k;
  });
  if (at != list.entries.end() && std::tuple(at->objectOrder, at->componentOrder) == key) {
    if (at->component) return;
    at->component = &c;  // left and joined again before the list was compacted
    --list.holes;
    return;
  }
  size_t index = static_cast<size_t>(at - list.entries.begin());
  list.entries.insert(at, Entry{std::get<0>(key), std::get<1>(key), &c});
  // A pass under way keeps its place: what it has passed moved one slot on.
  for (size_t& cursor : list.cursors)
    if (index <= cursor) ++cursor;
}

void HookLists::Remove(List& list, Component& c) {
  auto key = OrderOf(c);
  auto at = std::lower_bound(list.entries.begin(), list.entries.end(), key, [](const Entry& e, const auto& k) {
    return std::tuple(e.objectOrder, e.componentOrder) < k;
  });
  if (at == list.entries.end() || at->component != &c) return;
  // Left as a hole: a pass under way keeps its positions, and a mass destroy costs no shifting.
  at->component = nullptr;
  ++list.holes;
}

void HookLists::Compact(List& list) {
  std::erase_if(list.entries, [](const Entry& e) { return !e.component; });
  list.holes = 0;
}

}  // namespace engine
