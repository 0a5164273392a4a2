#pragma once
// Contacts collected during a Box2D step and handed to the components after it (private to the
// physics module).

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/physics/collision_2d.h"

namespace engine {

class Collider2D;

/// A fixture that touches a kinematic body's fixture, found by the kinematic sweep.
struct KinematicHit {
  b2Fixture* other;
  b2Manifold manifold;  // no points for a trigger overlap
  bool flipped;         // the manifold was computed with `other` as its side A
};

/// Counts touching fixture pairs per collider pair while Box2D reports them (during Step and
/// when fixtures are destroyed), and turns the net change since the last Dispatch into enter
/// and exit calls. A collider whose fixtures are rebuilt and touch again in the next step
/// therefore reports nothing new.
class ContactRecorder : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  /// Calls OnCollisionEnter2D/Exit2D and OnTriggerEnter2D/Exit2D for the changes since the
  /// last call. Hooks may change the world; what they change is reported next time.
  void Dispatch();

  /// Box2D only pairs fixtures when one body is dynamic, but a kinematic body also touches a
  /// static or kinematic one: a trigger fires, and two solid colliders make a contact (a spinner
  /// meeting the ground). Finds those overlaps and counts their changes like Box2D's own. Call
  /// after each Step; costs one broad-phase query per fixture of a kinematic body, and reuses its
  /// buffers, so a steady world allocates nothing here.
  void SweepKinematic(b2World& world);

 private:
  struct Key {
    const Lifetime* a;
    const Lifetime* b;
    bool trigger;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Pair {
    Ref<Collider2D> a, b;  // a was created first
    bool trigger = false;
    int touching = 0;
    bool reported = false;
    bool dirty = false;
    // As side a sees it: normals point from b into a; velocity of b minus a.
    std::vector<ContactPoint2D> points;
    Vector2 relativeVelocity;
  };
  struct Event {
    Ref<Collider2D> a, b;
    bool trigger;
    bool enter;
    std::vector<ContactPoint2D> points;
    Vector2 relativeVelocity;
  };

  void Touch(b2Contact* contact, int delta);
  /// The pair of two colliders (`first` created first), marked as changed since Dispatch.
  Pair& Entry(Collider2D* first, Collider2D* second, bool trigger);
  void MarkDirty(const Key& key, Pair& p);
  static void Deliver(const Event& e, bool sideA);

  std::unordered_map<Key, Pair, KeyHash> pairs;
  std::vector<Key> dirtyOrder;
  std::vector<Key> dispatchOrder;  // the changes Dispatch is working through
  struct Swept {
    Collider2D* first;  // created first
    Collider2D* second;
    bool trigger;
    std::vector<ContactPoint2D> points;  // solid only, as `first` sees them
    Vector2 relativeVelocity;
  };

  // Kinematic overlaps of the last sweep, in a fixed order.
  std::vector<Key> swept;
  // Scratch of the sweep, kept for its capacity.
  std::vector<Swept> sweepFound;
  std::vector<Key> sweepNow;
  std::vector<KinematicHit> sweepHits;
};

}  // namespace engine
