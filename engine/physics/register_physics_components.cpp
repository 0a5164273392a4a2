/*
 * Enters the concrete body, collider and joint components in the ComponentRegistry, each under its
 * class name as a string; the base Collider2D is not entered.
 */
#include "engine/physics/physics.h"

namespace engine {

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
  ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
  ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
  ComponentRegistry::Register<DistanceJoint2D>("DistanceJoint2D");
  ComponentRegistry::Register<SpringJoint2D>("SpringJoint2D");
}

}  // namespace engine
