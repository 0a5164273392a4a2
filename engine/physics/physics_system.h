#pragma once
// The physics world and its place in the frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/physics/collider_2d.h"

class b2Body;
class b2Fixture;
class b2World;
struct b2Transform;

namespace engine {

class Collider2D;
struct ColliderState;
class ContactRecorder;
struct ConvexScratch;
class Engine;
class Joint2D;
class JointKeeper;
struct KinematicDrive;
class OverlapQuery;
class Rigidbody2D;
class Transform;
struct BodyState;

/// Owns the one Box2D world of an engine. Each FixedStep: bring bodies, shapes and joints in line
/// with the transforms and fields that changed, step (8 velocity, 3 position iterations), write
/// moved bodies back to their transforms, then call the contact and trigger hooks collected during
/// the step. Hooks for components whose objects are inactive or destroyed by then (also by an
/// earlier hook of the same round) are skipped. Removing a shape (disable, deactivate, destroy)
/// ends its contacts: the side still in the world gets the exit after the next step, provided
/// both colliders still exist then. Hooks reach every component of the collider's object (and of
/// its body's object when that is another), disabled behaviours included, as in the usual 2D
/// engines. Contacts and triggers need a body on one side: a kinematic body touches static and
/// kinematic colliders too (reported, never pushed apart). Static against static reports nothing.
/// Main thread only. Components enabled before the system existed join when it is made; destroy
/// the system before its engine.
class PhysicsSystem : public EngineSystem {
 public:
  /// Creates the world with Physics2D::gravity() and joins `engine`'s frame.
  explicit PhysicsSystem(Engine& engine);
  /// Leaves the frame; components keep their settings and drop out of the world.
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  /// The most recently made system still alive, or null.
  static PhysicsSystem* Current();
  /// Makes this the current system (tests that run several worlds in one process).
  void MakeCurrent();

  void FixedStep(float dt) override;

  /// Bodies in the world, the static bodies of colliders without a Rigidbody2D included.
  int BodyCount() const;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class Joint2D;
  friend struct Physics2D;
  friend class OverlapQuery;

  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  void AddJoint(Joint2D& j);
  void RemoveJoint(Joint2D& j);
  /// Recomputes mass after fixtures, type or frozen rotation changed.
  void ApplyMass(Rigidbody2D& rb);
  /// Rebuilds the collider's fixtures now (trigger flag or shape changed).
  void Refit(Collider2D& c);
  void SetGravity(Vector2 g);
  Collider2D* Overlap(Vector2 point, float radius, LayerMask mask) const;

  void Attach(Collider2D& c);
  void Detach(Collider2D& c);
  void BuildFixtures(Collider2D& c);
  /// Destroys the collider's fixtures, telling the contact recorder first.
  void DestroyFixtures(ColliderState& s);
  /// After a body changed type: the kinematic sweep sees its fixtures anew.
  void Reclassify(Rigidbody2D& rb);
  /// Brings bodies to their transforms (and MovePosition targets): kinematic ones by velocity
  /// over the coming step of `dt`, the others at once.
  void SyncBodies(float dt);
  /// After the body took its transform's changed pose (`moved`: it was put there): whether the
  /// two still only translate together (BodyState::translatingSince).
  static void NoteTransformChange(BodyState& s, const Transform& t, bool moved, Quaternion rotationBefore);
  /// The pose of the collider's body that its shapes are placed against: where the body is, or
  /// for one sent to a new pose this step, where its transform is.
  static b2Transform ShapePose(const ColliderState& s, float& angle);
  void SyncColliders();
  struct ColliderWatch;
  /// One collider's look at a sync.
  void VisitWatch(ColliderWatch& w, bool recheck, bool askGone);
  /// After a full look at a collider: whether it is carried by its own object's body, so that
  /// the next steps may skip it while that body only moves, or turns about Z, with the transform.
  static void WatchCarrier(ColliderWatch& w, const ColliderState& s, uint64_t stamp);
  /// Whether a carried collider's shapes still sit right on its body, its transform's stamp now
  /// being `stamp`.
  static bool StillCarried(const ColliderWatch& w, uint64_t stamp);
  /// Brings one collider's fixtures in line with its transform, body, shape and material.
  void Resync(Collider2D& c, uint64_t transformStamp);
  static bool BodyMoved(const ColliderState& s);
  static bool MaterialChanged(const Collider2D& c);
  /// After the step: driven kinematic bodies get their own velocities back, and bodies that
  /// moved write their poses to their transforms.
  void WriteBack();

  Engine& engine;
  std::unique_ptr<b2World> world;
  std::unique_ptr<ContactRecorder> contacts;
  std::unique_ptr<JointKeeper> joints;
  // What the body sync and the write-back read of each body at every step, kept together in
  // one array so that the passes walk it rather than the components.
  struct BodyRow {
    Rigidbody2D* rigidbody;
    GameObject* object;
    BodyState* state;
    Transform* transform;
    b2Body* body;
    uint32_t stampSlot;    // of its transform (Transform::StampSlot)
    uint64_t syncedStamp;  // a copy of the body's last exchanged stamp: a quiet body costs this read
    uint32_t drive;        // its entry in drives while the kinematic drive carries it, else kNoDrive
    bool driveEndsOnTransform;  // the drive stops it on its transform's pose: nothing to write back
  };
  static constexpr uint32_t kNoDrive = UINT32_MAX;
  std::vector<BodyRow> bodyRows;
  // The kinematic bodies driven over the coming step, kept together for the write-back.
  std::vector<KinematicDrive> drives;
  // Counts body syncs and write-backs: a body placed at this round's sync is on its way to its
  // transform's pose (BodyState::placedRound).
  uint64_t placingRound = 1;
  // Some body was given a MovePosition target since the last body sync.
  bool moveTargets = false;
  std::vector<Collider2D*> colliders;
  // What the collider sync reads of each collider at every step, kept together.
  struct ColliderWatch {
    Collider2D* collider;
    GameObject* object;
    uint32_t stampSlot;   // of its transform (Transform::StampSlot)
    uint64_t seenStamp;   // the stamp its fixtures were last brought in line with
    bool restless;        // on a body or with a material: checked at every step
    // On its own object's body: the body, and the stamp at which its shapes were found sitting
    // on the body's own point. While the body has only moved with the transform since then
    // (BodyState::translatingSince), the shapes need no look; nor, when the transform turned
    // about Z alone then (`carriedFlat`), while the two have only turned together about Z too,
    // at the scale of then. A material (`carriedMaterial`: it had one then) is still asked at
    // every step.
    const BodyState* carrier;
    uint64_t carriedAt;
    bool carriedFlat;
    Vector3 carriedScale;
    bool carriedMaterial;
  };
  std::vector<ColliderWatch> watches;
  // Where the restless watches are, found at the last sync that looked at every watch: only
  // such a sync makes one restless. Stale (`restlessListed` false) once a watch went, as the
  // indices after it shift; one that came asks for such a sync.
  std::vector<uint32_t> restlessWatches;
  bool restlessListed = false;
  // Whether objects may have left play since the last collider sync; recheckColliders is set
  // when a collider joined, was built or had a field set since, so that the next sync checks
  // every one.
  LeavingWatch collidersLeaving;
  bool recheckColliders = false;
  // The count of changes of watched transforms the last collider sync saw: while it stands, the
  // quiet colliders are not looked at.
  uint64_t seenWatchedChanges = 0;
  // The same for the body sync, and whether bodies joined since.
  LeavingWatch bodiesLeaving;
  bool newBodies = false;
  // Bodies and colliders found gone at the syncs, and the colliders of a body being added or
  // removed; kept for their capacity.
  std::vector<Rigidbody2D*> goneBodies;
  std::vector<Collider2D*> goneColliders;
  std::vector<Collider2D*> riderScratch;
  PhysicsSystem* previous = nullptr;
  // The ground test runs every frame: it keeps the static fixtures near its last circle.
  std::unique_ptr<OverlapQuery> overlaps;
  // A collider's outline and pieces while its fixtures are built; kept for their capacity.
  std::vector<Vector2> outlineScratch;
  LocalShape shapeScratch;
  std::unique_ptr<ConvexScratch> pieceScratch;
};

}  // namespace engine
