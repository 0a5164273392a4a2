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
#include "engine/physics/kinematic_sweep.h"

namespace engine {

class Collider2D;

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

  /// Fixtures made and about to be destroyed, and static bodies moved, for the kinematic sweep;
  /// a removed fixture's kinematic touches end (reported at the next Dispatch).
  void FixtureAdded(b2Fixture* f);
  void FixtureRemoving(b2Fixture* f);
  void StaticMoved(b2Body* body);
  /// Moves at each of those three calls: while it stands, every static fixture is where it was.
  uint64_t LayoutStamp() const { return layoutStamp; }
  /// Fixtures in the world now.
  size_t FixtureCount() const { return fixtureCount; }

  /// Counts the touches of kinematic fixtures with static and kinematic ones that began or ended
  /// in the step (see KinematicSweep) like Box2D's own. Call after each Step; a steady world
  /// allocates nothing here.
  void SweepKinematic();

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
    ContactPoints points;
    Vector2 relativeVelocity;
  };
  struct Event {
    Ref<Collider2D> a, b;
    bool trigger;
    bool enter;
    ContactPoints points;
    Vector2 relativeVelocity;
  };

  void Touch(b2Contact* contact, int delta);
  /// The pair of two colliders (`first` created first), marked as changed since Dispatch.
  Pair& Entry(Collider2D* first, Collider2D* second, bool trigger);
  void MarkDirty(const Key& key, Pair& p);
  static void Deliver(const Event& e, bool sideA);

  /// Keeps room for `count` pairs at once: nodes, buckets and the lists a step fills.
  void KeepRoomFor(size_t count);

  std::unordered_map<Key, Pair, KeyHash> pairs;
  // Nodes of ended pairs, reused for new ones so that contacts beginning allocate nothing.
  std::vector<std::unordered_map<Key, Pair, KeyHash>::node_type> spareNodes;
  // Live fixtures. Room for one pair per fixture is made as fixtures join (in the frames that
  // bring their objects), so that the contacts of a later frame need no new memory.
  size_t fixtureCount = 0;
  // The calls Dispatch makes, kept for its capacity.
  std::vector<Event> events;
  std::vector<Key> dirtyOrder;
  std::vector<Key> dispatchOrder;  // the changes Dispatch is working through
  struct Swept {
    Collider2D* first;  // created first
    Collider2D* second;
    bool trigger;
    const KinematicSweep::Change* change;
  };
  /// Counts the sweep's changes in creation order, so the calls come in the same order on every run.
  void Count(std::vector<KinematicSweep::Change>& changes);

  KinematicSweep kinematic;
  uint64_t layoutStamp = 0;
  // Scratch of the sweep, kept for its capacity.
  std::vector<KinematicSweep::Change> sweepChanges;
  std::vector<Swept> sweepOrder;
};

}  // namespace engine
