#include "engine/physics/kinematic_sweep.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// How far a kinematic fixture may move inside its box before its neighbours are looked up again:
// a margin all round, and ahead of it the way it last moved, so a steady mover looks again only
// every few dozen steps.
constexpr float kMargin = 0.15f;
constexpr float kStepsAhead = 24;
constexpr float kMostAhead = 1;

bool Same(const b2Transform& a, const b2Transform& b) {
  return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
}

b2AABB BoxOf(const b2Fixture* f) {
  b2AABB box;
  f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
  return box;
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

KinematicSweep::KinematicSweep(b2World& w) : world(w) {}
KinematicSweep::~KinematicSweep() = default;

void KinematicSweep::Added(b2Fixture* f) {
  b2BodyType type = f->GetBody()->GetType();
  if (type == b2_staticBody) {
    Offer(f);
    return;
  }
  if (type != b2_kinematicBody) return;
  // A collider refitted every frame (one turning about Y) comes back at once: its slot is reused.
  uint32_t index;
  if (freeProbes.empty()) {
    index = static_cast<uint32_t>(probes.size());
    probes.emplace_back();
    fixtures.push_back(nullptr);
    // Room for every slot to be given back at once, made as slots are made.
    if (freeProbes.capacity() < probes.capacity()) freeProbes.reserve(probes.capacity());
  } else {
    index = freeProbes.back();
    freeProbes.pop_back();
  }
  Probe& p = probes[index];
  p.neighbours.clear();
  p.heldBy.clear();
  fixtures[index] = f;
  p.body = f->GetBody();
  p.serial = nextSerial++;
  p.seen = p.body->GetTransform();
  p.moved = false;
  p.proxy = tree.CreateProxy(Grown(BoxOf(f), b2Vec2(0, 0)), TreeData(index));
  p.fat = tree.GetFatAABB(p.proxy);
  FindNeighbours(index);
}

void KinematicSweep::Removed(b2Fixture* f, std::vector<Change>& changes) {
  auto own = std::find(fixtures.begin(), fixtures.end(), f);
  if (own == fixtures.end()) {
    RemoveFromNeighbours(f, changes);
    return;
  }
  const uint32_t index = static_cast<uint32_t>(own - fixtures.begin());
  Probe& gone = probes[index];
  for (const Neighbour& n : gone.neighbours) {
    if (n.touching) changes.push_back({f, n.other, false, {}, false});
    if (n.otherProbe != kNoProbe) Unhold(n.otherProbe, index);
  }
  gone.neighbours.clear();
  for (uint32_t holder : gone.heldBy) {
    auto& list = probes[holder].neighbours;
    auto n = std::find_if(list.begin(), list.end(), [f](const Neighbour& n) { return n.other == f; });
    if (n->touching) changes.push_back({fixtures[holder], f, false, {}, false});
    *n = list.back();
    list.pop_back();
  }
  gone.heldBy.clear();
  tree.DestroyProxy(gone.proxy);
  fixtures[index] = nullptr;
  freeProbes.push_back(index);
}

void KinematicSweep::RemoveFromNeighbours(b2Fixture* f, std::vector<Change>& changes) {
  for (uint32_t index = 0; index < probes.size(); ++index) {
    auto& list = probes[index].neighbours;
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
  auto& list = probes[index].neighbours;
  if (list[at].otherProbe != kNoProbe) Unhold(list[at].otherProbe, index);
  list[at] = list.back();
  list.pop_back();
}

void KinematicSweep::Unhold(uint32_t held, uint32_t holder) {
  auto& holders = probes[held].heldBy;
  *std::find(holders.begin(), holders.end(), holder) = holders.back();
  holders.pop_back();
}

void KinematicSweep::StaticMoved(b2Body* body) {
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) Offer(f);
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
  struct Statics : b2QueryCallback {
    KinematicSweep& sweep;
    uint32_t index;
    Statics(KinematicSweep& s, uint32_t i) : sweep(s), index(i) {}
    bool ReportFixture(b2Fixture* other) override {
      if (other->GetBody()->GetType() == b2_staticBody) sweep.AddNeighbour(index, other, kNoProbe);
      return true;
    }
  } statics(*this, index);
  world.QueryAABB(&statics, box);
  struct Kinematics {
    KinematicSweep& sweep;
    uint32_t index;
    bool QueryCallback(int32 proxy) {
      const uint32_t other = sweep.ProbeAt(proxy);
      const Probe& p = sweep.probes[index];
      const Probe& q = sweep.probes[other];
      if (q.body == p.body) return true;
      const bool otherLower = q.serial < p.serial;
      const uint32_t lower = otherLower ? other : index;
      const uint32_t higher = otherLower ? index : other;
      sweep.AddNeighbour(lower, sweep.fixtures[higher], higher);
      return true;
    }
  } kinematics{*this, index};
  tree.Query(&kinematics, box);
}

void KinematicSweep::AddNeighbour(uint32_t index, b2Fixture* other, uint32_t otherProbe) {
  Probe& p = probes[index];
  for (const Neighbour& n : p.neighbours)
    if (n.other == other) return;
  p.neighbours.push_back({other, otherProbe, other->GetBody()->GetTransform(), false, false});
  if (otherProbe != kNoProbe) probes[otherProbe].heldBy.push_back(index);
}

void KinematicSweep::Sweep(std::vector<Change>& changes) {
  // Every probe first sees where its body went (finding new neighbours as it leaves its box),
  // then the pairs are tested.
  for (uint32_t index = 0; index < probes.size(); ++index)
    if (fixtures[index]) Refresh(index);
  for (uint32_t index = 0; index < probes.size(); ++index)
    if (fixtures[index] && !probes[index].neighbours.empty()) TestNeighbours(index, changes);
}

void KinematicSweep::Refresh(uint32_t index) {
  Probe& p = probes[index];
  const b2Transform& xf = p.body->GetTransform();
  p.moved = !Same(xf, p.seen);
  if (!p.moved) return;
  b2Vec2 lastMove = xf.p - p.seen.p;
  p.seen = xf;
  // Box2D's box of the fixture, from where the step took it to where it left it.
  const b2AABB& box = fixtures[index]->GetAABB(0);
  if (p.fat.Contains(box)) return;
  tree.MoveProxy(p.proxy, Grown(box, lastMove), b2Vec2(0, 0));
  p.fat = tree.GetFatAABB(p.proxy);
  FindNeighbours(index);
}

void KinematicSweep::TestNeighbours(uint32_t index, std::vector<Change>& changes) {
  b2Fixture* mine = fixtures[index];
  for (size_t i = 0; i < probes[index].neighbours.size();) {
    Probe& p = probes[index];
    Neighbour& n = p.neighbours[i];
    const b2Transform& otherAt =
        n.otherProbe != kNoProbe ? probes[n.otherProbe].seen : n.other->GetBody()->GetTransform();
    if (n.tested && !p.moved && Same(otherAt, n.otherSeen)) {
      ++i;
      continue;
    }
    n.tested = true;
    n.otherSeen = otherAt;
    const b2AABB& otherBox = n.otherProbe != kNoProbe ? probes[n.otherProbe].fat : n.other->GetAABB(0);
    if (!b2TestOverlap(p.fat, otherBox)) {
      // Apart: found again when either box moves onto the other.
      if (n.touching) changes.push_back({mine, n.other, false, {}, false});
      DropNeighbour(index, i);
      continue;
    }
    Change c{mine, n.other, false, {}, false};
    c.touching = Touches(mine, n.other, c);
    ++pairTests;
    if (c.touching != n.touching) {
      n.touching = c.touching;
      changes.push_back(c);
    }
    ++i;
  }
}

}  // namespace engine
