#pragma once
// Hooks through which the other engine layers (input, physics, rendering, network) join the frame.

namespace engine {

/// A layer that takes part in every frame. All calls come from the main thread, in the frame
/// order: BeginFrame (input poll, network receive), FixedStep after each round of FixedUpdate,
/// EndFrame after LateUpdate (network send, rendering). Systems run in the order added.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  /// One physics step of `dt` seconds, with its contact callbacks.
  virtual void FixedStep(float /*dt*/) {}
  virtual void EndFrame() {}
};

}  // namespace engine
