/*
 * Supplies the package id and passes web addresses to the user's browser. OpenURL refuses whatever
 * is not an http or https address, then gives the rest to the opener set by SetUrlOpenerForTesting
 * or, with none set, to SpawnBrowser, which starts xdg-open as a child process. The opener is
 * shared between threads and is touched only under its mutex. A refused address or a failed start
 * ends in a warning line, and the caller gets no result.
 */
#include "engine/platform/application.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/settings.h"

extern char** environ;

namespace engine {

namespace {

struct OpenerState {
  std::mutex mutex;
  std::function<void(const std::string&)> opener;
};

OpenerState& Opener() {
  static OpenerState state;
  return state;
}

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsWebAddress(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

// The address as it may appear in a log line: control characters shown as \xNN, so an address
// cannot forge lines of its own.
std::string Printable(std::string_view url) {
  std::string text;
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      text += escaped;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

void SpawnBrowser(const std::string& url) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts clean of the signal mask and handlers of whichever thread called us.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char program[] = "xdg-open";
  // argv takes writable char pointers, hence a copy that lives until the spawn call has returned.
  std::string argument = url;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, so rc is what is compared and
  // printed below.
  int rc = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (rc == ENOENT) {
    Log::Warning("Cannot open \"" + Printable(url) + "\": xdg-open is not installed");
    return;
  }
  if (rc != 0) {
    Log::Warning("Cannot open \"" + Printable(url) + "\": " + std::strerror(rc));
    return;
  }
  // xdg-open may live as long as the browser; someone must reap it without making us wait.
  std::thread([pid] {
    // Only an interrupted wait (EINTR) is retried; another error ends the thread.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

std::string Application::identifier() {
  return Settings::Current().GetString("package_id", "com.trapstage.game");
}

void Application::OpenURL(std::string_view url) {
  if (HasControlCharacter(url) || !IsWebAddress(url)) {
    Log::Warning("Not opening \"" + Printable(url) + "\": only http and https addresses are opened");
    return;
  }
  // Copied under the lock and called after its release, so an opener that calls
  // SetUrlOpenerForTesting does not deadlock.
  std::function<void(const std::string&)> opener;
  {
    std::lock_guard lock(Opener().mutex);
    opener = Opener().opener;
  }
  if (opener) {
    opener(std::string(url));
  } else {
    SpawnBrowser(std::string(url));
  }
}

void Application::SetUrlOpenerForTesting(std::function<void(const std::string& url)> opener) {
  std::lock_guard lock(Opener().mutex);
  Opener().opener = std::move(opener);
}

}  // namespace engine
