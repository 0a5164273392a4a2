#pragma once
// Shapes that touch: the base of box, circle and polygon colliders, and their shared material.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody2D;
struct ColliderState;

/// Friction and bounciness of the colliders that share it; a change shows before the next step.
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0;
};

/// {"friction": f, "bounciness": b} in scene files (either may be left out), or null for none.
template <>
struct FieldCodec<std::shared_ptr<PhysicsMaterial2D>> {
  static void Read(const nlohmann::json& j, std::shared_ptr<PhysicsMaterial2D>& out, LoadContext& ctx);
  static nlohmann::json Write(const std::shared_ptr<PhysicsMaterial2D>& m);
};

/// Outline of a collider in its object's local XY plane: a circle (points[0] is the centre) or a
/// polygon (its convex hull is what collides).
struct LocalShape {
  bool circle = false;
  std::vector<Vector2> points;
  float radius = 0;
  bool operator==(const LocalShape&) const = default;
};

/// A collider follows its object's world transform projected on the XY plane: position, turn about
/// Z and scale, and a turn about Y narrows it along X (a half turn mirrors it). It rides on the
/// nearest body up its hierarchy; without one it is static. Shape fields changed by code take
/// effect before the next step; disabling the collider or deactivating its object takes it out of
/// the world at once.
class Collider2D : public Behaviour {
 public:
  Collider2D();
  ~Collider2D() override;

  /// Shift of the shape in the object's local plane.
  Vector2 offset() const { return shapeOffset; }
  void SetOffset(Vector2 value);

  bool isTrigger() const { return trigger; }
  /// A trigger reports enter and exit instead of pushing; takes effect at once.
  void SetIsTrigger(bool value);
  /// Null means the default material (friction 0.4, bounciness 0).
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> m);
  /// The body this collider moves with; null for a static collider. Out of the world: the nearest
  /// body up the hierarchy.
  Rigidbody2D* attachedRigidbody() const;
  /// Writes the outline, `offset` applied, before the object's transform; reuses `out`'s storage.
  virtual void GetShape(LocalShape& out) const = 0;
  /// True while the collider's shapes are in the physics world (a degenerate outline, such as a
  /// box scaled to zero width, has none).
  bool HasShapes() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  /// Designer fields shared by every collider: "isTrigger", "offset", "sharedMaterial".
  template <class T>
  static void DescribeCollider(TypeBuilder<T>& b) {
    b.Field("isTrigger", static_cast<bool T::*>(&Collider2D::trigger))
        .Field("offset", static_cast<Vector2 T::*>(&Collider2D::shapeOffset))
        .Field("sharedMaterial", static_cast<std::shared_ptr<PhysicsMaterial2D> T::*>(&Collider2D::material));
  }
  /// Every setter of a field that GetShape reads calls this, so that the world rebuilds the
  /// shape before the next step; the world does not compare outlines of quiet colliders.
  void ShapeChanged();

 private:
  friend class PhysicsSystem;
  friend class ContactRecorder;
  friend class OverlapQuery;
  Vector2 shapeOffset;
  bool trigger = false;
  std::shared_ptr<PhysicsMaterial2D> material;
  std::unique_ptr<ColliderState> state;
};

}  // namespace engine
