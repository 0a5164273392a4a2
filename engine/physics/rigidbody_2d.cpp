/*
 * Keeps each body setting in the component and mirrors it to a Box2D body while one is linked.
 * Setters store the value first and then push it to the body, so the same call works in or out of
 * the world. Velocity and position are read from the body when it exists and otherwise from the
 * kept state or the transform. OnEnable and OnDisable hand the component to the physics system and
 * take it back.
 */
#include "engine/physics/rigidbody_2d.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"

namespace engine {

// The match is exact and case-sensitive; any other text, or JSON that is not a string, reaches
// Fail with `out` not assigned here.
void FieldCodec<RigidbodyType2D>::Read(const nlohmann::json& j, RigidbodyType2D& out, LoadContext& ctx) {
  if (j == "Dynamic")
    out = RigidbodyType2D::Dynamic;
  else if (j == "Kinematic")
    out = RigidbodyType2D::Kinematic;
  else if (j == "Static")
    out = RigidbodyType2D::Static;
  else
    ctx.Fail("expected \"Dynamic\", \"Kinematic\" or \"Static\"");
}

nlohmann::json FieldCodec<RigidbodyType2D>::Write(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic: return "Dynamic";
    case RigidbodyType2D::Kinematic: return "Kinematic";
    case RigidbodyType2D::Static: return "Static";
  }
  return nullptr;
}

// BodyState is only declared in the header, so the constructor and destructor, which need its full
// definition, are defined here.
Rigidbody2D::Rigidbody2D() : state(std::make_unique<BodyState>()) {}
Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::Describe(TypeBuilder<Rigidbody2D>& b) {
  b.Field("bodyType", &Rigidbody2D::type)
      .Field("gravityScale", &Rigidbody2D::gravity)
      .Field("mass", &Rigidbody2D::bodyMass)
      .Field("drag", &Rigidbody2D::linearDrag)
      .Field("angularDrag", &Rigidbody2D::rotationDrag)
      .Field("freezeRotation", &Rigidbody2D::frozen);
}

Vector2 Rigidbody2D::velocity() const {
  if (b2Body* body = state->link.body) return {body->GetLinearVelocity().x, body->GetLinearVelocity().y};
  return state->velocity;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  state->velocity = v;
  if (b2Body* body = state->link.body) body->SetLinearVelocity({v.x, v.y});
}

// Both sources hold radians per second: a set value of 180 is kept as about 3.14 and converted
// back to 180 here.
float Rigidbody2D::angularVelocity() const {
  b2Body* body = state->link.body;
  return (body ? body->GetAngularVelocity() : state->angularVelocity) * math::Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  state->angularVelocity = degreesPerSecond * math::Deg2Rad;
  if (b2Body* body = state->link.body) body->SetAngularVelocity(state->angularVelocity);
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravity = scale;
  if (b2Body* body = state->link.body) {
    body->SetGravityScale(scale);
    // Box2D does not wake a body when its gravity scale changes, so a sleeping one would stay at
    // rest under the new gravity.
    body->SetAwake(true);
  }
}

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  type = t;
  if (b2Body* body = state->link.body) {
    body->SetType(t == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                  : t == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                    : b2_staticBody);
    // Box2D's SetType recomputes the mass from the fixtures, so ApplyMass has to come after it to
    // bring back bodyMass.
    state->system->ApplyMass(*this);
    state->system->Reclassify(*this);
  }
}

void Rigidbody2D::SetMass(float m) {
  // Box2D replaces a mass of 0 by 1; keep a tiny positive mass instead.
  bodyMass = std::max(m, 1e-4f);
  if (state->link.body) state->system->ApplyMass(*this);
}

void Rigidbody2D::SetDrag(float d) {
  linearDrag = d;
  if (b2Body* body = state->link.body) body->SetLinearDamping(d);
}

void Rigidbody2D::SetAngularDrag(float d) {
  rotationDrag = d;
  if (b2Body* body = state->link.body) body->SetAngularDamping(d);
}

void Rigidbody2D::SetFreezeRotation(bool f) {
  frozen = f;
  if (b2Body* body = state->link.body) {
    body->SetFixedRotation(f);
    // Changing fixed rotation also makes Box2D reset the mass data, hence the same order as in
    // SetBodyType.
    state->system->ApplyMass(*this);
  }
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  b2Body* body = state->link.body;
  if (!body) {
    // Out of the world nothing integrates a force; an impulse still changes the kept velocity.
    if (mode == ForceMode2D::Impulse && type == RigidbodyType2D::Dynamic)
      state->velocity = state->velocity + force * (1.0f / bodyMass);
    return;
  }
  // Passing true wakes a sleeping body, which would otherwise ignore the push. For an impulse of 6
  // on a mass of 2, the velocity changes by 3.
  if (mode == ForceMode2D::Force)
    body->ApplyForceToCenter({force.x, force.y}, true);
  else
    body->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  b2Body* body = state->link.body;
  if (!body) return;
  if (mode == ForceMode2D::Force)
    body->ApplyTorque(torque, true);
  else
    body->ApplyAngularImpulse(torque, true);
}

Vector2 Rigidbody2D::position() const {
  if (b2Body* body = state->link.body) return {body->GetPosition().x, body->GetPosition().y};
  return transform()->position().xy();
}

// Only records the target, so a linked body's position() is unchanged by this call, and a second
// call before the move is applied replaces the first. The system's flag is raised only if the body
// belongs to one.
void Rigidbody2D::MovePosition(Vector2 p) {
  state->hasMoveTarget = true;
  state->moveTarget = p;
  if (state->system) state->system->moveTargets = true;
}

bool Rigidbody2D::IsInWorld() const { return state->link.body != nullptr; }

void Rigidbody2D::OnEnable() {
  // A body that already has a system is not added twice; with no current system it stays out of
  // the world.
  if (!state->system)
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
  if (state->system) state->system->RemoveBody(*this);
}

}  // namespace engine
