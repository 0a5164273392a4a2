#pragma once
// The engine layers the executable runs with, and the backends it picks for them.

#include <memory>
#include <string>

#include "app/command_line.h"

namespace engine {
class Engine;
}

namespace app {

/// Input, physics, UI events, rendering and audio joined to one engine, in frame order.
/// Headless runs draw offscreen and play silently; a scripted input file replaces live input.
class Systems {
 public:
  /// Throws UsageError when the input script cannot be read or parsed.
  Systems(engine::Engine& engine, const CommandLine& commandLine);
  ~Systems();
  Systems(const Systems&) = delete;
  Systems& operator=(const Systems&) = delete;

  /// Writes a PNG of the last frame; false (with an error line) on failure. Offscreen, that
  /// frame is drawn only now.
  bool SaveScreenshot(const std::string& path);
  /// Frames drawn so far (a window draws every frame; offscreen only screenshots).
  long FramesDrawn() const;
  /// True when frames go to a real window (paced to its display) rather than run flat out.
  bool Windowed() const;
  /// The window's display refresh rate in Hz; 0 when unknown or offscreen.
  int RefreshRate() const;
  /// Call after each frame. After the first, starts what that frame does not need: the sound
  /// device opens beside the frames that follow, so that it delays nothing on the way to the
  /// first picture.
  void FrameEnded();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts;
};

}  // namespace app
