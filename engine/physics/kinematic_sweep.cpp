#include "engine/physics/kinematic_sweep.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// How far a kinematic fixture may move inside its box before its neighbours are looked up again:
// a margin all round, and ahead of it the way it last moved, so a steady mover looks again only
// every few dozen steps.
constexpr float kMargin = 0.15f;
constexpr float kStepsAhead = 64;
constexpr float kMostAhead = 1.5f;
// Room for neighbours beyond the two kept in place: what most kinematic fixtures need at most.
constexpr size_t kUsualNeighbours = 4;

bool SameTurn(const b2Rot& a, const b2Rot& b) { return a.s == b.s && a.c == b.c; }
bool Same(const b2Transform& a, const b2Transform& b) { return a.p.x == b.p.x && a.p.y == b.p.y && SameTurn(a.q, b.q); }

// The shape's box about the body's point, the body turned by `q`.
b2AABB ShapeBox(const b2Fixture* f, const b2Rot& q) {
  b2AABB box;
  f->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), q), 0);
  return box;
}

// A square about the body's point that holds the shape however the body turns.
b2AABB TurningBox(const b2Fixture* f) {
  const b2Shape* shape = f->GetShape();
  float reach = 0;
  if (shape->GetType() == b2Shape::e_circle) {
    reach = static_cast<const b2CircleShape*>(shape)->m_p.Length();
  } else {
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    for (int32 i = 0; i < polygon->m_count; ++i) reach = std::max(reach, polygon->m_vertices[i].Length());
  }
  reach += shape->m_radius;
  b2AABB box;
  box.lowerBound.Set(-reach, -reach);
  box.upperBound.Set(reach, reach);
  return box;
}

// Box2D adds the body's point to a shape's box before its skin where this adds it after: a box
// grown by this much near `at` holds Box2D's.
float Hair(b2Vec2 at) { return 1e-4f + 1e-6f * (std::abs(at.x) + std::abs(at.y)); }

// The shape's box with the body at `at`, a hair larger than Box2D's.
b2AABB Placed(const b2AABB& shapeBox, b2Vec2 at) {
  const float hair = Hair(at);
  b2AABB box;
  box.lowerBound = shapeBox.lowerBound + at - b2Vec2(hair, hair);
  box.upperBound = shapeBox.upperBound + at + b2Vec2(hair, hair);
  return box;
}

// The points near `at` where the body may go, the shape's box about it being `shapeBox`, while
// the placed box stays inside `fat` (two hairs to spare, for the hair's growth on the way).
b2AABB Room(const b2AABB& fat, const b2AABB& shapeBox, b2Vec2 at) {
  const float spare = 2 * Hair(at);
  b2AABB room;
  room.lowerBound = fat.lowerBound - shapeBox.lowerBound + b2Vec2(spare, spare);
  room.upperBound = fat.upperBound - shapeBox.upperBound - b2Vec2(spare, spare);
  return room;
}

bool Inside(const b2AABB& room, b2Vec2 p) {
  return room.lowerBound.x <= p.x && p.x <= room.upperBound.x && room.lowerBound.y <= p.y && p.y <= room.upperBound.y;
}

b2AABB Grown(b2AABB box, b2Vec2 lastMove) {
  box.lowerBound -= b2Vec2(kMargin, kMargin);
  box.upperBound += b2Vec2(kMargin, kMargin);
  b2Vec2 ahead = kStepsAhead * lastMove;
  ahead.x = std::clamp(ahead.x, -kMostAhead, kMostAhead);
  ahead.y = std::clamp(ahead.y, -kMostAhead, kMostAhead);
  (ahead.x < 0 ? box.lowerBound.x : box.upperBound.x) += ahead.x;
  (ahead.y < 0 ? box.lowerBound.y : box.upperBound.y) += ahead.y;
  return box;
}

// Box2D wants the polygon first, so a circle against a polygon is computed the other way round
// and `flipped` says so. False when they do not touch.
bool CollideSolid(const b2Fixture* fa, const b2Fixture* fb, b2Manifold& m, bool& flipped) {
  m.pointCount = 0;
  flipped = fa->GetShape()->GetType() == b2Shape::e_circle && fb->GetShape()->GetType() == b2Shape::e_polygon;
  if (flipped) std::swap(fa, fb);
  const b2Shape* a = fa->GetShape();
  const b2Shape* b = fb->GetShape();
  const b2Transform& xa = fa->GetBody()->GetTransform();
  const b2Transform& xb = fb->GetBody()->GetTransform();
  bool polyA = a->GetType() == b2Shape::e_polygon;
  bool circleB = b->GetType() == b2Shape::e_circle;
  if (polyA && !circleB)
    b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(a), xa, static_cast<const b2PolygonShape*>(b), xb);
  else if (polyA)
    b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(a), xa, static_cast<const b2CircleShape*>(b), xb);
  else
    b2CollideCircles(&m, static_cast<const b2CircleShape*>(a), xa, static_cast<const b2CircleShape*>(b), xb);
  return m.pointCount > 0;
}

// Solid pairs touch when Box2D would make a contact of them; a trigger when the shapes overlap.
bool Touches(b2Fixture* mine, b2Fixture* other, KinematicSweep::Change& c) {
  c.manifold.pointCount = 0;
  c.flipped = false;
  // Neighbours are near, not touching, most of the time: their boxes say so without a shape test.
  if (!b2TestOverlap(mine->GetAABB(0), other->GetAABB(0))) return false;
  if (!mine->IsSensor() && !other->IsSensor()) return CollideSolid(mine, other, c.manifold, c.flipped);
  return b2TestOverlap(mine->GetShape(), 0, other->GetShape(), 0, mine->GetBody()->GetTransform(),
                       other->GetBody()->GetTransform());
}

}  // namespace

KinematicSweep::KinematicSweep() = default;
KinematicSweep::~KinematicSweep() = default;

void KinematicSweep::Added(b2Fixture* f) {
  b2BodyType type = f->GetBody()->GetType();
  if (type == b2_staticBody) {
    auto at = std::lower_bound(staticEntries.begin(), staticEntries.end(), f);
    staticEntries.insert(at, {f, statics.CreateProxy(f->GetAABB(0), f)});
    Offer(f);
    return;
  }
  if (type != b2_kinematicBody) return;
  // A collider refitted every frame (one turning about Y) comes back at once: its slot is reused.
  uint32_t index;
  if (freeProbes.empty()) {
    index = static_cast<uint32_t>(probes.size());
    probes.emplace_back();
    neighbours.emplace_back();
    links.emplace_back();
    fixtures.push_back(nullptr);
    // Room for every slot to be given back at once, made as slots are made.
    if (freeProbes.capacity() < probes.capacity()) freeProbes.reserve(probes.capacity());
  } else {
    index = freeProbes.back();
    freeProbes.pop_back();
  }
  Probe& p = probes[index];
  ProbeLinks& l = links[index];
  neighbours[index].clear();
  l.heldBy.clear();
  // A mover's box reaches ahead of it once it moves, and finds more neighbours then than now:
  // room for the usual few is made while its object is being made.
  neighbours[index].Reserve(kUsualNeighbours);
  l.heldBy.reserve(kUsualNeighbours);
  fixtures[index] = f;
  p.body = f->GetBody();
  l.serial = nextSerial++;
  p.seen = p.body->GetTransform();
  p.lastMove.SetZero();
  p.shapeBox = ShapeBox(f, p.seen.q);
  p.moved = false;
  p.turned = false;
  p.spins = false;
  l.proxy = tree.CreateProxy(Grown(Placed(p.shapeBox, p.seen.p), b2Vec2(0, 0)), TreeData(index));
  p.fat = tree.GetFatAABB(l.proxy);
  p.room = Room(p.fat, p.shapeBox, p.seen.p);
  FindNeighbours(index);
}

void KinematicSweep::Removed(b2Fixture* f, std::vector<Change>& changes) {
  auto own = std::find(fixtures.begin(), fixtures.end(), f);
  if (own == fixtures.end()) {
    if (StaticEntry* entry = StaticEntryOf(f)) {
      statics.DestroyProxy(entry->proxy);
      staticEntries.erase(staticEntries.begin() + (entry - staticEntries.data()));
      RemoveFromNeighbours(f, changes);
    }
    return;
  }
  const uint32_t index = static_cast<uint32_t>(own - fixtures.begin());
  NeighbourList& near = neighbours[index];
  for (size_t i = 0; i < near.size(); ++i) {
    const Neighbour& n = near[i];
    if (n.touching) changes.push_back({f, n.other, false, {}, false});
    if (n.otherProbe != kNoProbe) Unhold(n.otherProbe, index);
  }
  near.clear();
  ProbeLinks& goneLinks = links[index];
  for (uint32_t holder : goneLinks.heldBy) {
    NeighbourList& list = neighbours[holder];
    size_t at = 0;
    while (list[at].other != f) ++at;
    if (list[at].touching) changes.push_back({fixtures[holder], f, false, {}, false});
    list.Erase(at);
  }
  goneLinks.heldBy.clear();
  tree.DestroyProxy(goneLinks.proxy);
  fixtures[index] = nullptr;
  freeProbes.push_back(index);
}

void KinematicSweep::RemoveFromNeighbours(b2Fixture* f, std::vector<Change>& changes) {
  for (uint32_t index = 0; index < probes.size(); ++index) {
    NeighbourList& list = neighbours[index];
    for (size_t i = 0; i < list.size();) {
      if (list[i].other != f) {
        ++i;
        continue;
      }
      if (list[i].touching) changes.push_back({fixtures[index], f, false, {}, false});
      DropNeighbour(index, i);
    }
  }
}

void KinematicSweep::DropNeighbour(uint32_t index, size_t at) {
  NeighbourList& list = neighbours[index];
  if (list[at].otherProbe != kNoProbe) Unhold(list[at].otherProbe, index);
  list.Erase(at);
}

void KinematicSweep::Unhold(uint32_t held, uint32_t holder) {
  auto& holders = links[held].heldBy;
  *std::find(holders.begin(), holders.end(), holder) = holders.back();
  holders.pop_back();
}

KinematicSweep::StaticEntry* KinematicSweep::StaticEntryOf(b2Fixture* f) {
  auto at = std::lower_bound(staticEntries.begin(), staticEntries.end(), f);
  return at != staticEntries.end() && at->fixture == f ? &*at : nullptr;
}

void KinematicSweep::StaticMoved(b2Body* body) {
  movedStatics.push_back(body);
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    StaticEntry* entry = StaticEntryOf(f);
    if (!entry) continue;
    const b2AABB& box = f->GetAABB(0);
    statics.MoveProxy(entry->proxy, box, b2Vec2(0, 0));
    Offer(f);
  }
}

void KinematicSweep::Offer(b2Fixture* staticFixture) {
  struct Near {
    KinematicSweep& sweep;
    b2Fixture* other;
    bool QueryCallback(int32 proxy) {
      uint32_t index = sweep.ProbeAt(proxy);
      if (sweep.probes[index].body != other->GetBody()) sweep.AddNeighbour(index, other, kNoProbe);
      return true;
    }
  } near{*this, staticFixture};
  tree.Query(&near, staticFixture->GetAABB(0));
}

void KinematicSweep::FindNeighbours(uint32_t index) {
  const b2AABB box = probes[index].fat;
  struct Statics {
    KinematicSweep& sweep;
    uint32_t index;
    bool QueryCallback(int32 proxy) {
      sweep.AddNeighbour(index, static_cast<b2Fixture*>(sweep.statics.GetUserData(proxy)), kNoProbe);
      return true;
    }
  } near{*this, index};
  statics.Query(&near, box);
  struct Kinematics {
    KinematicSweep& sweep;
    uint32_t index;
    bool QueryCallback(int32 proxy) {
      const uint32_t other = sweep.ProbeAt(proxy);
      if (sweep.probes[other].body == sweep.probes[index].body) return true;
      const bool otherLower = sweep.links[other].serial < sweep.links[index].serial;
      const uint32_t lower = otherLower ? other : index;
      const uint32_t higher = otherLower ? index : other;
      sweep.AddNeighbour(lower, sweep.fixtures[higher], higher);
      return true;
    }
  } kinematics{*this, index};
  tree.Query(&kinematics, box);
}

void KinematicSweep::AddNeighbour(uint32_t index, b2Fixture* other, uint32_t otherProbe) {
  NeighbourList& list = neighbours[index];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].other == other) return;
  list.push_back({other, otherProbe, other->GetBody(), other->GetAABB(0), false, false});
  if (otherProbe != kNoProbe) links[otherProbe].heldBy.push_back(index);
}

void KinematicSweep::Sweep(std::vector<Change>& changes) {
  // Every probe first sees where its body went (finding new neighbours as it leaves its box),
  // then the pairs are tested.
  for (uint32_t index = 0; index < probes.size(); ++index)
    if (fixtures[index]) Refresh(index);
  for (uint32_t index = 0; index < probes.size(); ++index)
    if (fixtures[index] && !neighbours[index].empty()) TestNeighbours(index, changes);
  movedStatics.clear();
}

void KinematicSweep::Refresh(uint32_t index) {
  Probe& p = probes[index];
  const b2Transform& xf = p.body->GetTransform();
  p.moved = !Same(xf, p.seen);
  if (!p.moved) return;
  p.turned = !SameTurn(xf.q, p.seen.q);
  p.lastMove = xf.p - p.seen.p;
  p.seen = xf;
  if (p.turned && !p.spins) {
    // A body that turns once usually keeps turning (a saw): from now on its box does not depend
    // on the turn, and a body turning in place leaves its box where it is.
    p.shapeBox = TurningBox(fixtures[index]);
    p.spins = true;
  } else if (Inside(p.room, xf.p)) {
    return;
  }
  const b2AABB box = Placed(p.shapeBox, xf.p);
  if (!p.fat.Contains(box)) {
    const int32 proxy = links[index].proxy;
    tree.MoveProxy(proxy, Grown(box, p.lastMove), b2Vec2(0, 0));
    p.fat = tree.GetFatAABB(proxy);
    FindNeighbours(index);
  }
  p.room = Room(p.fat, p.shapeBox, xf.p);
}

void KinematicSweep::TestNeighbours(uint32_t index, std::vector<Change>& changes) {
  b2Fixture* mine = fixtures[index];
  Probe& p = probes[index];
  NeighbourList& list = neighbours[index];
  for (size_t i = 0; i < list.size();) {
    Neighbour& n = list[i];
    const b2AABB* otherFat = &n.otherBox;
    const Probe* q = nullptr;
    bool otherMoved;
    if (n.otherProbe != kNoProbe) {
      q = &probes[n.otherProbe];
      // Carried the same way without turning: they lie as they lay, so touch as they touched.
      if (n.tested && p.moved && q->moved && !p.turned && !q->turned && p.lastMove == q->lastMove) {
        ++i;
        continue;
      }
      otherMoved = q->moved;
      otherFat = &q->fat;
    } else {
      otherMoved = !movedStatics.empty() &&
                   std::find(movedStatics.begin(), movedStatics.end(), n.otherBody) != movedStatics.end();
      if (otherMoved) n.otherBox = n.other->GetAABB(0);
    }
    if (n.tested && !p.moved && !otherMoved) {
      ++i;
      continue;
    }
    n.tested = true;
    if (!b2TestOverlap(p.fat, *otherFat)) {
      // Apart: found again when either box moves onto the other.
      if (n.touching) changes.push_back({mine, n.other, false, {}, false});
      DropNeighbour(index, i);
      continue;
    }
    Change c{mine, n.other, false, {}, false};
    // Most neighbours are near, not touching: the kept boxes say so without reading the fixtures.
    if (b2TestOverlap(Placed(p.shapeBox, p.seen.p), q ? Placed(q->shapeBox, q->seen.p) : n.otherBox)) {
      c.touching = Touches(mine, n.other, c);
      ++pairTests;
    }
    if (c.touching != n.touching) {
      n.touching = c.touching;
      changes.push_back(c);
    }
    ++i;
  }
}

}  // namespace engine
