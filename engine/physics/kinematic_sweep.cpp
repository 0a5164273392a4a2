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
  // A collider refitted every frame (one turning about Y) comes back at once: reuse its probe.
  std::unique_ptr<Probe> probe;
  if (spare.empty()) {
    probe = std::make_unique<Probe>();
  } else {
    probe = std::move(spare.back());
    spare.pop_back();
  }
  Probe& p = *probe;
  p.neighbours.clear();
  p.fixture = f;
  p.serial = nextSerial++;
  p.seen = f->GetBody()->GetTransform();
  p.moved = false;
  p.fresh = false;
  p.proxy = tree.CreateProxy(Grown(BoxOf(f), b2Vec2(0, 0)), &p);
  probes.push_back(std::move(probe));
  FindNeighbours(p);
}

void KinematicSweep::Removed(b2Fixture* f, std::vector<Change>& changes) {
  auto own = std::find_if(probes.begin(), probes.end(), [f](const auto& p) { return p->fixture == f; });
  Probe* gone = own == probes.end() ? nullptr : own->get();
  for (const auto& p : probes) {
    auto& list = p->neighbours;
    for (size_t i = 0; i < list.size();) {
      Neighbour& n = list[i];
      if (p.get() != gone && n.other != f) {
        ++i;
        continue;
      }
      if (n.touching) changes.push_back({p->fixture, n.other, false, {}, false});
      n = list.back();
      list.pop_back();
    }
  }
  if (!gone) return;
  tree.DestroyProxy(gone->proxy);
  spare.push_back(std::move(*own));
  *own = std::move(probes.back());
  probes.pop_back();
}

void KinematicSweep::StaticMoved(b2Body* body) {
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) Offer(f);
}

void KinematicSweep::Offer(b2Fixture* staticFixture) {
  struct Near {
    KinematicSweep& sweep;
    b2Fixture* other;
    bool QueryCallback(int32 proxy) {
      auto* p = static_cast<Probe*>(sweep.tree.GetUserData(proxy));
      if (p->fixture->GetBody() != other->GetBody()) sweep.AddNeighbour(*p, other, nullptr);
      return true;
    }
  } near{*this, staticFixture};
  tree.Query(&near, staticFixture->GetAABB(0));
}

void KinematicSweep::FindNeighbours(Probe& p) {
  const b2AABB& box = tree.GetFatAABB(p.proxy);
  struct Statics : b2QueryCallback {
    KinematicSweep& sweep;
    Probe& p;
    Statics(KinematicSweep& s, Probe& p) : sweep(s), p(p) {}
    bool ReportFixture(b2Fixture* other) override {
      if (other->GetBody()->GetType() == b2_staticBody) sweep.AddNeighbour(p, other, nullptr);
      return true;
    }
  } statics(*this, p);
  world.QueryAABB(&statics, box);
  struct Kinematics {
    KinematicSweep& sweep;
    Probe& p;
    bool QueryCallback(int32 proxy) {
      auto* q = static_cast<Probe*>(sweep.tree.GetUserData(proxy));
      if (q->fixture->GetBody() == p.fixture->GetBody()) return true;
      Probe& lower = q->serial < p.serial ? *q : p;
      Probe& higher = q->serial < p.serial ? p : *q;
      sweep.AddNeighbour(lower, higher.fixture, &higher);
      return true;
    }
  } kinematics{*this, p};
  tree.Query(&kinematics, box);
}

void KinematicSweep::AddNeighbour(Probe& p, b2Fixture* other, Probe* otherProbe) {
  for (const Neighbour& n : p.neighbours)
    if (n.other == other) return;
  p.neighbours.push_back({other, otherProbe, other->GetBody()->GetTransform(), false, false});
  // Found by a later probe of the same sweep: tested once the pass is over.
  if (sweeping && !p.fresh) {
    p.fresh = true;
    freshProbes.push_back(&p);
  }
}

void KinematicSweep::Sweep(std::vector<Change>& changes) {
  // One pass over the probes: each is touched once per step, which is most of what it costs.
  sweeping = true;
  freshProbes.clear();
  for (const auto& probe : probes) {
    Probe& p = *probe;
    Refresh(p);
    TestNeighbours(p, changes);
  }
  for (Probe* p : freshProbes) {
    p->fresh = false;
    TestNeighbours(*p, changes);
  }
  sweeping = false;
}

void KinematicSweep::Refresh(Probe& p) {
  const b2Transform& xf = p.fixture->GetBody()->GetTransform();
  p.moved = !Same(xf, p.seen);
  if (!p.moved) return;
  b2Vec2 lastMove = xf.p - p.seen.p;
  p.seen = xf;
  // Box2D's box of the fixture, from where the step took it to where it left it.
  const b2AABB& box = p.fixture->GetAABB(0);
  if (tree.GetFatAABB(p.proxy).Contains(box)) return;
  tree.MoveProxy(p.proxy, Grown(box, lastMove), b2Vec2(0, 0));
  FindNeighbours(p);
}

void KinematicSweep::TestNeighbours(Probe& p, std::vector<Change>& changes) {
  auto& list = p.neighbours;
  for (size_t i = 0; i < list.size();) {
    Neighbour& n = list[i];
    const b2Transform& otherAt = n.other->GetBody()->GetTransform();
    if (n.tested && !p.moved && Same(otherAt, n.otherSeen)) {
      ++i;
      continue;
    }
    n.tested = true;
    n.otherSeen = otherAt;
    const b2AABB& otherBox = n.otherProbe ? tree.GetFatAABB(n.otherProbe->proxy) : n.other->GetAABB(0);
    if (!b2TestOverlap(tree.GetFatAABB(p.proxy), otherBox)) {
      // Apart: found again when either box moves onto the other.
      if (n.touching) changes.push_back({p.fixture, n.other, false, {}, false});
      n = list.back();
      list.pop_back();
      continue;
    }
    Change c{p.fixture, n.other, false, {}, false};
    c.touching = Touches(p.fixture, n.other, c);
    ++pairTests;
    if (c.touching != n.touching) {
      n.touching = c.touching;
      changes.push_back(c);
    }
    ++i;
  }
}

}  // namespace engine
