#pragma once
// A static event with one argument whose subscription is lock-free: the new handler list is built
// aside and swapped in with a compare-and-swap, retried until no other change came in between.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "game/core/action.h"

namespace game {

/// Subscribe and Unsubscribe are safe from any thread; Raise calls the list as it was when the
/// call began, in the order subscribed.
template <class Arg>
class StaticEvent {
 public:
  using Handler = std::function<void(const Arg&)>;

  ActionToken Subscribe(Handler handler) {
    ActionToken token = NextActionToken();
    Change([&](List& list) { list.push_back({token, handler}); });
    return token;
  }
  void Unsubscribe(ActionToken token) {
    Change([&](List& list) { std::erase_if(list, [&](const Entry& e) { return e.token == token; }); });
  }
  /// True when anything is subscribed.
  bool HasHandlers() const { return !handlers.load()->empty(); }
  void Raise(const Arg& arg) const {
    auto snapshot = handlers.load();
    for (const auto& e : *snapshot) e.handler(arg);
  }

 private:
  struct Entry {
    ActionToken token;
    Handler handler;
  };
  using List = std::vector<Entry>;

  template <class Edit>
  void Change(Edit edit) {
    std::shared_ptr<const List> seen = handlers.load();
    while (true) {
      auto next = std::make_shared<List>(*seen);
      edit(*next);
      if (handlers.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> handlers{std::make_shared<const List>()};
};

}  // namespace game
