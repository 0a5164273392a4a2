#pragma once
// The circle overlap test of Physics2D::OverlapCircle (private to the physics module).

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/physics/physics_system.h"

namespace engine {

class Collider2D;

/// Finds the collider a circle overlaps: of the fixtures whose broad-phase box touches the
/// circle's box and whose shape overlaps the circle (b2TestOverlap), on a layer of the mask and
/// in play, a solid one before a trigger, then the first made.
///
/// The ground test asks this every frame at nearly the same place, so the static fixtures near it
/// are kept: a static fixture's broad-phase box changes only when a fixture is made or removed or
/// a static body is moved, and each of those moves the world's layout stamp. The kept list holds
/// every static fixture whose box touches a margin around the last circle; while the stamp stands
/// and the circle stays inside that margin, the static fixtures a fresh search of the tree would
/// report are exactly those of the list whose boxes touch the circle's box. Their shape tests are
/// kept too while the circle stays put. Bodies that are not static may move at any step, so their
/// fixtures are looked at afresh each time: a few bodies directly, many through the tree. The
/// layer and in-play checks are made anew at every call. The answer is therefore the one a fresh
/// search of the whole world gives.
class OverlapQuery {
 public:
  explicit OverlapQuery(const b2World& world) : broadPhase(world.GetContactManager().m_broadPhase) {}

  /// `bodies` are all the bodies in the world that a Rigidbody2D drives (the only ones that can be
  /// other than static); `layoutStamp` moves whenever a fixture is made or removed or a static
  /// body is moved.
  Collider2D* Find(Vector2 point, float radius, LayerMask mask, const std::vector<PhysicsSystem::BodyRow>& bodies,
                   uint64_t layoutStamp);
  /// Room for a search that finds `fixtures` fixtures, made as fixtures are made, so that a
  /// search in a later frame allocates nothing.
  void KeepRoomFor(size_t fixtures);

 private:
  struct StaticFixture {
    b2Fixture* fixture;
    int32 proxy;
    int8_t overlaps;  // shape test against the circle: -1 not yet made, else 0 or 1
  };

  /// Looks up the static fixtures around the circle's box `box` again.
  void FindStatic(const b2AABB& box, uint64_t layoutStamp);
  /// The fixtures of bodies that are not static whose broad-phase boxes touch `box`, into `moving`.
  void FindMoving(const b2AABB& box, const std::vector<PhysicsSystem::BodyRow>& bodies);

  const b2BroadPhase& broadPhase;
  bool haveStatic = false;
  uint64_t staticStamp = 0;
  b2AABB staticReach;  // every static fixture whose box touches this one is in `nearStatic`
  std::vector<StaticFixture> nearStatic;
  // The circle the kept shape tests were made with.
  Vector2 testedPoint;
  float testedRadius = -1;
  std::vector<b2Fixture*> moving;  // scratch, kept for its capacity
};

}  // namespace engine
