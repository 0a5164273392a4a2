#pragma once
// Frame and game time of the running engine.

namespace engine {

/// Read by game code; written by the frame loop. Game time follows frames: in scripted runs
/// every frame lasts the fixed --dt, which makes runs replayable.
struct Time {
  /// Duration of the current frame in seconds (the fixed step inside FixedUpdate).
  static float deltaTime();
  /// Duration of the current frame in seconds, inside FixedUpdate and contact callbacks too.
  static float frameDuration();
  /// Game time at the start of this frame, in seconds.
  static float time();
  /// Physics step length: 0.02 s.
  static float fixedDeltaTime();
  /// Seconds of the run's clock: wall time since the process started, or, in a run of fixed
  /// frames, the frames' time.
  static double realtimeSinceStartup();
  /// Frames since the engine started.
  static long frameCount();
};

}  // namespace engine
