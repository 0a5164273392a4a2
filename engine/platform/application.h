#pragma once
// The application as the operating system sees it: its package id and the browser.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Application facts and hand-offs. Callable from any thread.
struct Application {
  /// The package id: the setting "package_id", "com.trapstage.game" when unset.
  static std::string identifier();

  /// Opens an http or https address in the user's browser through xdg-open and returns at once;
  /// the address is one argument of xdg-open, never seen by a shell. Any other scheme, or an
  /// address holding control characters, is refused with a warning line; without xdg-open on
  /// PATH a warning line is all that happens.
  static void OpenURL(std::string_view url);

  /// Hands accepted addresses to `opener` instead of xdg-open; empty restores xdg-open.
  static void SetUrlOpenerForTesting(std::function<void(const std::string& url)> opener);
};

}  // namespace engine
