/*
 * Enters a joint component into the physics system when it is enabled and takes it out when
 * disabled.
 */
#include "engine/physics/joint_2d.h"

#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"

namespace engine {

Joint2D::Joint2D() : state(std::make_unique<JointState>()) {}
Joint2D::~Joint2D() = default;

bool Joint2D::IsInWorld() const { return state->joint != nullptr; }

void Joint2D::OnEnable() {
  // A joint that already has a system is not added twice.
  if (!state->system)
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->AddJoint(*this);
}

void Joint2D::OnDisable() {
  if (state->system) state->system->RemoveJoint(*this);
}

}  // namespace engine
