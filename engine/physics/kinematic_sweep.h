#pragma once
// Touches Box2D does not look for: a kinematic fixture against static and kinematic ones (private
// to the physics module).

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace engine {

/// Box2D only pairs fixtures when one body is dynamic, but a kinematic body also touches a static
/// or kinematic one: a trigger fires, and two solid colliders make a contact (a spinner meeting
/// the ground). This finds those touches the way Box2D's own broad phase finds its pairs: each
/// kinematic fixture sits in a tree of its own under a fattened box (the static fixtures in
/// another), and keeps the static and kinematic fixtures whose boxes overlap that box as its
/// neighbours. The neighbours are looked up
/// again only when the fixture leaves its box (or a static one arrives near it), and a neighbour
/// is tested only when one of the two bodies moved: a world at rest costs nothing here, and a
/// moving body costs its own neighbours, not a search of the world. Our colliders are circles and
/// convex polygons, one child per fixture.
class KinematicSweep {
 public:
  /// A pair that began or stopped touching.
  struct Change {
    b2Fixture* kinematic;
    b2Fixture* other;
    bool touching;
    b2Manifold manifold;  // solid pairs that began touching; no points for a trigger overlap
    bool flipped;         // the manifold was computed with `other` as its side A
  };

  KinematicSweep();
  ~KinematicSweep();
  KinematicSweep(const KinematicSweep&) = delete;
  KinematicSweep& operator=(const KinematicSweep&) = delete;

  /// A fixture was made (or its body changed type): a kinematic one is tracked from now on, a
  /// static one becomes a neighbour of the kinematic fixtures near it.
  void Added(b2Fixture* f);
  /// Call before `f` is destroyed (or its body changes type): it is forgotten, and the pairs it
  /// touched stop touching.
  void Removed(b2Fixture* f, std::vector<Change>& changes);
  /// A static body was moved: its fixtures may have come near kinematic ones.
  void StaticMoved(b2Body* body);
  /// After each step: the pairs that began or stopped touching since the last call.
  void Sweep(std::vector<Change>& changes);
  /// Shape tests the sweeps have made so far.
  uint64_t PairTests() const { return pairTests; }

 private:
  static constexpr uint32_t kNoProbe = 0xffffffffu;
  struct Neighbour {
    b2Fixture* other;
    uint32_t otherProbe;  // when the other is kinematic too, else kNoProbe
    b2Body* otherBody;    // a static other's body, to notice it was moved
    b2AABB otherBox;      // a static other's box (a kinematic one's is its probe's)
    bool tested;
    bool touching;
  };
  // A probe's neighbours. Most have one or two, kept in place, so that the sweep finds them
  // without reading memory of their own.
  class NeighbourList {
   public:
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Neighbour& operator[](size_t i) { return i < kInPlace ? inPlace[i] : more[i - kInPlace]; }
    void push_back(const Neighbour& n) {
      if (count < kInPlace)
        inPlace[count] = n;
      else
        more.push_back(n);
      ++count;
    }
    /// Puts the last neighbour in the place of the one at `at`.
    void Erase(size_t at) {
      (*this)[at] = (*this)[count - 1];
      if (--count >= kInPlace) more.pop_back();
    }
    void clear() {
      count = 0;
      more.clear();
    }
    /// Room for `n` neighbours beyond those kept in place.
    void Reserve(size_t n) { more.reserve(n); }

   private:
    static constexpr size_t kInPlace = 2;
    Neighbour inPlace[kInPlace];
    size_t count = 0;
    std::vector<Neighbour> more;
  };
  // What every sweep reads of a kinematic fixture, kept together so that the sweep walks this
  // array rather than the bodies' fixtures. Probes name one another by index; a removed fixture's
  // slot is reused by the next one added, so that indices never move and slots keep their
  // lists' capacity.
  struct Probe {
    b2Body* body;
    b2Transform seen;  // the body where the last sweep saw it
    b2Vec2 lastMove;   // how far it went in that sweep, while `moved`
    b2AABB fat;        // its box in the tree
    // The shape's box about the body's point: turned as it is at `seen`, or, once the body has
    // turned, a square holding the shape at every turn, so that turning costs nothing more.
    b2AABB shapeBox;
    b2AABB room;       // the points the body may move to, so turned, with its shape inside `fat`
    bool moved;
    bool turned;
    bool spins;  // has turned since it was added: `shapeBox` is the square
  };
  // What only the neighbour look-ups and the fixtures coming and going read.
  struct ProbeLinks {
    int32 proxy;
    uint64_t serial;               // a kinematic pair is kept by its probe with the lower serial
    std::vector<uint32_t> heldBy;  // the probes that keep this one among their neighbours
  };

  /// Notes whether the probe's body moved, and looks its neighbours up again when it left its box.
  void Refresh(uint32_t index);
  /// Tests the neighbours whose pair moved (or that are new) and records what changed; after
  /// every probe was refreshed, so that a kinematic neighbour's pose and box are its probe's.
  void TestNeighbours(uint32_t index, std::vector<Change>& changes);
  void FindNeighbours(uint32_t index);
  void AddNeighbour(uint32_t index, b2Fixture* other, uint32_t otherProbe);
  /// Takes the probe's neighbour at `at` off its list, and the probe off the other's holders.
  void DropNeighbour(uint32_t index, size_t at);
  /// Takes `holder` off the holders of probe `held`.
  void Unhold(uint32_t held, uint32_t holder);
  /// Ends the pairs in which `f` is a static (or no longer kinematic) neighbour.
  void RemoveFromNeighbours(b2Fixture* f, std::vector<Change>& changes);
  struct StaticEntry {
    b2Fixture* fixture;
    int32 proxy;  // in `statics`
    bool operator<(const b2Fixture* f) const { return fixture < f; }
  };
  /// The entry of a static fixture, or null.
  StaticEntry* StaticEntryOf(b2Fixture* f);
  void Offer(b2Fixture* staticFixture);
  static void* TreeData(uint32_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index)); }
  uint32_t ProbeAt(int32 proxy) const {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree.GetUserData(proxy)));
  }

  b2DynamicTree tree;     // the kinematic fixtures under their fattened boxes
  b2DynamicTree statics;  // the static fixtures under their boxes: far fewer than the world's
  std::vector<StaticEntry> staticEntries;  // sorted by fixture
  std::vector<Probe> probes;
  std::vector<NeighbourList> neighbours;  // of each probe
  std::vector<ProbeLinks> links;     // of each probe
  std::vector<b2Fixture*> fixtures;  // of each probe, null for a free slot: searched on removal
  // Static bodies moved since the last sweep: their neighbours' boxes are read again.
  std::vector<b2Body*> movedStatics;
  std::vector<uint32_t> freeProbes;
  uint64_t nextSerial = 0;
  uint64_t pairTests = 0;
};

}  // namespace engine
