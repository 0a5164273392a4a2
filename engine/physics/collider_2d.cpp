/*
 * Holds the settings common to colliders and tells the physics system when they change. OnEnable
 * and OnDisable move the collider in and out of the world, and state->system is null while it is
 * out. Trigger changes refit at once, while shape and material changes only raise flags for a
 * later recheck.
 */
#include "engine/physics/collider_2d.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace {
uint64_t nextSequence = 1;
}

void FieldCodec<std::shared_ptr<PhysicsMaterial2D>>::Read(const nlohmann::json& j,
                                                          std::shared_ptr<PhysicsMaterial2D>& out,
                                                          LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_object()) ctx.Fail("expected {\"friction\": number, \"bounciness\": number} or null");
  // Each read makes its own material, so equal settings in two places are not shared. A key left
  // out keeps its default.
  auto m = std::make_shared<PhysicsMaterial2D>();
  for (auto& [key, value] : j.items()) {
    float* slot = key == "friction" ? &m->friction : key == "bounciness" ? &m->bounciness : nullptr;
    if (!slot) ctx.Fail("unknown material setting '" + key + "'");
    FieldCodec<float>::Read(value, *slot, ctx);
  }
  out = std::move(m);
}

nlohmann::json FieldCodec<std::shared_ptr<PhysicsMaterial2D>>::Write(const std::shared_ptr<PhysicsMaterial2D>& m) {
  if (!m) return nullptr;
  return {{"friction", m->friction}, {"bounciness", m->bounciness}};
}

Collider2D::Collider2D() : state(std::make_unique<ColliderState>()) { state->sequence = nextSequence++; }
// Defined here because ColliderState is only forward-declared in the header, and unique_ptr needs
// the full type to delete it.
Collider2D::~Collider2D() = default;

void Collider2D::SetIsTrigger(bool value) {
  trigger = value;
  if (state->system) state->system->Refit(*this);
}

void Collider2D::SetOffset(Vector2 value) {
  shapeOffset = value;
  ShapeChanged();
}

void Collider2D::ShapeChanged() {
  // Set even outside the world, where there is no system to notify.
  state->shapeChanged = true;
  if (state->system) state->system->recheckColliders = true;
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> m) {
  material = std::move(m);
  if (state->system) state->system->recheckColliders = true;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // In the world the recorded body decides, and null means static; otherwise the hierarchy is
  // searched.
  if (state->body) return state->rigidbody;
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody2D>() : nullptr;
}

bool Collider2D::HasShapes() const { return !state->fixtures.empty(); }

void Collider2D::OnEnable() {
  // The check keeps a collider from being added twice; without a current system it simply stays
  // out.
  if (!state->system)
    if (PhysicsSystem* s = PhysicsSystem::Current()) s->AddCollider(*this);
}

void Collider2D::OnDisable() {
  if (state->system) state->system->RemoveCollider(*this);
}

}  // namespace engine
