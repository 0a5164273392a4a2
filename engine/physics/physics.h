#pragma once
// The physics layer: bodies, colliders, materials, joints, overlap tests, and contact and trigger
// callbacks, on Box2D. Include this header; the others are its parts.

#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/distance_joint_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/spring_joint_2d.h"

namespace engine {

/// Registers Rigidbody2D, the colliders and the joints with their designer fields.
void RegisterPhysicsComponents();

}  // namespace engine
