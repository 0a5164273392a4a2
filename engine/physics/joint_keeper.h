#pragma once
// The Box2D joints behind the joint components (private to the physics module).

#include <box2d/box2d.h>

#include <vector>

namespace engine {

class Joint2D;

/// Makes, updates and drops the Box2D distance joints of the enabled joint components, and
/// forgets those that Box2D destroys together with one of their bodies.
class JointKeeper : public b2DestructionListener {
 public:
  /// `world` must outlive the keeper; the keeper adds a fixed ground body to it.
  explicit JointKeeper(b2World& world);
  /// Leaves the components out of the world (their joints go with the world).
  ~JointKeeper() override;

  void Add(Joint2D& j);
  void Remove(Joint2D& j);
  /// Brings every joint in line with its component's fields and bodies; before each step.
  void Sync();

  void SayGoodbye(b2Joint* joint) override;
  /// Colliders leave a body before it is destroyed, so no fixture of ours goes this way.
  void SayGoodbye(b2Fixture*) override {}

 private:
  void Sync(Joint2D& j);
  void Make(Joint2D& j, b2Body* own, b2Body* other);
  void Drop(Joint2D& j);

  b2World& world;
  b2Body* ground;  // the world's fixed point for joints without a connected body
  std::vector<Joint2D*> joints;
};

}  // namespace engine
