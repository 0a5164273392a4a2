#pragma once
// Bodies that the physics world moves: dynamic, kinematic or static.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"

namespace engine {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

/// "Dynamic", "Kinematic" or "Static" in scene files.
template <>
struct FieldCodec<RigidbodyType2D> {
  static void Read(const nlohmann::json& j, RigidbodyType2D& out, LoadContext& ctx);
  static nlohmann::json Write(RigidbodyType2D t);
};

struct BodyState;

/// A body simulated by the PhysicsSystem. It follows its object's transform projected on the XY
/// plane: the body starts where the object is, a moved transform moves the body before the next
/// step, and after each step a dynamic or kinematic body writes its pose back. The colliders of its
/// object and of child objects without a body of their own move with it.
/// Settings made while the body is out of the world (object inactive, no PhysicsSystem) are kept
/// and applied when it enters. Not for use inside a Box2D callback (the engine never calls game
/// code from one).
class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;
  static void Describe(TypeBuilder<Rigidbody2D>& b);

  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  float gravityScale() const { return gravity; }
  void SetGravityScale(float scale);
  RigidbodyType2D bodyType() const { return type; }
  /// Takes effect at once; the mass set with SetMass survives the change.
  void SetBodyType(RigidbodyType2D t);
  /// Mass of a dynamic body, whatever its colliders' areas (default 1).
  float mass() const { return bodyMass; }
  void SetMass(float m);
  /// Linear damping.
  float drag() const { return linearDrag; }
  void SetDrag(float d);
  /// Angular damping (default 0.05).
  float angularDrag() const { return rotationDrag; }
  void SetAngularDrag(float d);
  bool freezeRotation() const { return frozen; }
  void SetFreezeRotation(bool f);

  /// Force: acts during the next step only. Impulse: a change of momentum now
  /// (velocity += impulse / mass). Out of the world a force is dropped and an impulse changes the
  /// kept velocity.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  /// Like AddForce, about the centre of mass; dropped out of the world.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
  /// World position of the body (the object's position while out of the world).
  Vector2 position() const;
  /// Puts the body at `p` before the next step, keeping its velocity.
  void MovePosition(Vector2 p);

  /// True while the body is simulated.
  bool IsInWorld() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  friend class JointKeeper;
  RigidbodyType2D type = RigidbodyType2D::Dynamic;
  float gravity = 1;
  float bodyMass = 1;
  float linearDrag = 0;
  float rotationDrag = 0.05f;
  bool frozen = false;
  std::unique_ptr<BodyState> state;
};

}  // namespace engine
