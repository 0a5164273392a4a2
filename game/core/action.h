#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace game {

/// Handle returned by Add; pass it to Remove to detach that one handler. Tokens are unique
/// across every list of the process, so a stale token never detaches another list's handler.
/// Zero is never handed out, so a default-constructed token means "not attached".
using ActionToken = std::uint64_t;

/// The next process-wide token; thread-safe.
inline ActionToken NextActionToken() {
    static std::atomic<ActionToken> last{0};
    return ++last;
}

/// A list of no-argument handlers, raised with Invoke in the order they were added.
/// Handlers are told apart by the token Add returns, since std::function cannot be compared.
/// Not thread-safe: use it from the main thread (see SharedAction for the static lists).
class Action {
public:
    /// Appends a handler and returns its token. O(1) amortised.
    ActionToken Add(std::function<void()> handler) {
        ActionToken token = NextActionToken();
        handlers.push_back({token, std::move(handler)});
        return token;
    }

    /// Detaches the handler with this token; an unknown or zero token is ignored. O(n).
    /// Returns whether a handler was removed.
    bool Remove(ActionToken token) {
        for (auto it = handlers.begin(); it != handlers.end(); ++it) {
            if (it->token == token) {
                handlers.erase(it);
                return true;
            }
        }
        return false;
    }

    /// Calls every handler in the order added. A throwing handler stops the rest and the
    /// exception reaches the caller (the engine's error boundary). Handlers may Add or Remove
    /// during the call: the list is copied first, so changes apply from the next Invoke.
    void Invoke() const {
        auto snapshot = handlers;
        for (auto& entry : snapshot) {
            if (entry.handler) entry.handler();
        }
    }

    /// Number of attached handlers.
    int Count() const { return static_cast<int>(handlers.size()); }

    /// Detaches every handler.
    void Clear() { handlers.clear(); }

private:
    struct Entry {
        ActionToken token;
        std::function<void()> handler;
    };
    std::vector<Entry> handlers;
};

/// The thread-safe variant for static callback lists: attaching and detaching replace the
/// list atomically under a mutex, and Invoke calls a snapshot taken under the lock, so a
/// handler may attach or detach without deadlocking and other threads never see a half-built list.
class SharedAction {
public:
    /// Appends a handler and returns its token.
    ActionToken Add(std::function<void()> handler) {
        std::lock_guard lock(mutex);
        auto next = std::make_shared<std::vector<Entry>>(*entries);
        ActionToken token = NextActionToken();
        next->push_back({token, std::make_shared<std::function<void()>>(std::move(handler))});
        entries = std::move(next);
        return token;
    }

    /// Detaches the handler with this token; returns whether one was removed.
    bool Remove(ActionToken token) {
        std::lock_guard lock(mutex);
        auto next = std::make_shared<std::vector<Entry>>();
        bool removed = false;
        for (const auto& entry : *entries) {
            if (!removed && entry.token == token) {
                removed = true;
                continue;
            }
            next->push_back(entry);
        }
        if (removed) entries = std::move(next);
        return removed;
    }

    /// Calls the handlers attached at the moment of the call, in the order added, outside the
    /// lock. A throwing handler stops the rest and the exception reaches the caller.
    void Invoke() const {
        std::shared_ptr<const std::vector<Entry>> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot = entries;
        }
        for (const auto& entry : *snapshot) {
            if (*entry.handler) (*entry.handler)();
        }
    }

    /// Number of attached handlers.
    int Count() const {
        std::lock_guard lock(mutex);
        return static_cast<int>(entries->size());
    }

    /// Detaches every handler.
    void Clear() {
        std::lock_guard lock(mutex);
        entries = std::make_shared<std::vector<Entry>>();
    }

private:
    struct Entry {
        ActionToken token;
        std::shared_ptr<std::function<void()>> handler;
    };
    mutable std::mutex mutex;
    std::shared_ptr<const std::vector<Entry>> entries = std::make_shared<std::vector<Entry>>();
};

}  // namespace game
