#pragma once
// The render module's lists of live cameras, renderers and overlays. Members join on
// construction and leave on destruction (main thread only), so finding what to draw costs one
// pass over the things that draw, and no look at any other component.

#include <vector>

#include "engine/render/render.h"

namespace engine {

struct LiveLists {
  static std::vector<Camera*>& Cameras();
  static std::vector<Renderer*>& Renderers();
  static std::vector<ScreenOverlay*>& Overlays();

  template <class T>
  static void Join(std::vector<T*>& list, T* member) {
    member->live.index = list.size();
    member->live.sequence = ++sequence;
    list.push_back(member);
  }
  /// Constant time: the last member takes the leaving one's place (drawing sorts anyway).
  template <class T>
  static void Leave(std::vector<T*>& list, T* member) {
    size_t i = member->live.index;
    list[i] = list.back();
    list[i]->live.index = i;
    list.pop_back();
  }
  template <class T>
  static uint64_t Sequence(const T& member) {
    return member.live.sequence;
  }

 private:
  static inline uint64_t sequence = 0;
};

}  // namespace engine
