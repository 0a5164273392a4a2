#pragma once
// Kinematic bodies moved by game code travel there by velocity during the step instead of being
// teleported before it (private to the physics module). Box2D then sweeps their broad-phase
// entries once, as for any moving body, and what rests on them sees them move: a player on a
// rising platform rides it instead of being pushed out of it.

#include <box2d/box2d.h>

namespace engine {

/// One kinematic body on its way to a pose for the coming step.
struct KinematicDrive {
  b2Body* body = nullptr;
  b2Vec2 end;       // where the step must leave it
  float endAngle = 0;
  b2Vec2 ownVelocity;  // the body's own velocities, given back after the step
  float ownAngularVelocity = 0;
  // The end is the pose asked for (the body has no velocity of its own to carry it past).
  bool endsAsAsked = false;

  /// Sets `body`'s velocities so that one step of `dt` seconds from where it is ends exactly
  /// where a teleport to `position`/`angle` followed by that step at its own velocities would.
  /// False, leaving the body untouched, when one step cannot get there: the move is longer or
  /// turns further than Box2D lets a body go in one step.
  bool Start(b2Body* b, b2Vec2 position, float angle, float dt);
  /// After the step: the body's own velocities back, and its pose exactly the one asked for.
  void Finish() const;
};

}  // namespace engine
