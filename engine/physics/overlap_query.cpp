#include "engine/physics/overlap_query.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/contact_recorder.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"

namespace engine {

namespace {

// Around the circle's box, the static fixtures are looked up this much further, so that a
// walking player searches the tree again only every few frames.
constexpr float kStaticMargin = 0.5f;
// Up to this many bodies their fixtures are looked at one by one; beyond, the tree is searched.
constexpr size_t kDirectBodies = 16;

// Box2D keeps a fixture's broad-phase entries to itself; they are read, never changed.
struct FixtureProxies : b2Fixture {
  static const b2FixtureProxy* Of(const b2Fixture& f, int32& count) {
    count = f.*(&FixtureProxies::m_proxyCount);
    return f.*(&FixtureProxies::m_proxies);
  }
};

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool Contains(const b2AABB& outer, const b2AABB& inner) {
  return outer.lowerBound.x <= inner.lowerBound.x && outer.lowerBound.y <= inner.lowerBound.y &&
         inner.upperBound.x <= outer.upperBound.x && inner.upperBound.y <= outer.upperBound.y;
}

// Calls `report(fixture, proxy)` for every broad-phase entry whose box touches `box`.
template <typename Report>
void SearchTree(const b2BroadPhase& broadPhase, const b2AABB& box, Report&& report) {
  struct Callback {
    const b2BroadPhase& broadPhase;
    Report& report;
    bool QueryCallback(int32 proxy) {
      report(static_cast<b2FixtureProxy*>(broadPhase.GetUserData(proxy))->fixture, proxy);
      return true;
    }
  } callback{broadPhase, report};
  broadPhase.Query(&callback, box);
}

}  // namespace

void OverlapQuery::FindStatic(const b2AABB& box, uint64_t layoutStamp) {
  nearStatic.clear();
  staticReach.lowerBound.Set(box.lowerBound.x - kStaticMargin, box.lowerBound.y - kStaticMargin);
  staticReach.upperBound.Set(box.upperBound.x + kStaticMargin, box.upperBound.y + kStaticMargin);
  SearchTree(broadPhase, staticReach, [this](b2Fixture* f, int32 proxy) {
    if (f->GetBody()->GetType() == b2_staticBody) nearStatic.push_back({f, proxy, -1});
  });
  staticStamp = layoutStamp;
  haveStatic = true;
}

void OverlapQuery::FindMoving(const b2AABB& box, const std::vector<PhysicsSystem::BodyRow>& bodies) {
  moving.clear();
  if (bodies.size() > kDirectBodies) {
    SearchTree(broadPhase, box, [this](b2Fixture* f, int32) {
      if (f->GetBody()->GetType() != b2_staticBody) moving.push_back(f);
    });
    return;
  }
  for (const PhysicsSystem::BodyRow& row : bodies) {
    const b2Body* body = row.state->link.body;
    if (!body || body->GetType() == b2_staticBody) continue;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      int32 count = 0;
      const b2FixtureProxy* proxies = FixtureProxies::Of(*f, count);
      for (int32 i = 0; i < count; ++i)
        if (b2TestOverlap(broadPhase.GetFatAABB(proxies[i].proxyId), box)) {
          moving.push_back(const_cast<b2Fixture*>(f));
          break;
        }
    }
  }
}

void OverlapQuery::KeepRoomFor(size_t fixtures) {
  // Doubling, so that a scene of many fixtures is not copied at every one.
  auto grow = [fixtures](auto& list) {
    if (list.capacity() < fixtures) list.reserve(std::max(fixtures, 2 * list.capacity()));
  };
  grow(nearStatic);
  grow(moving);
}

Collider2D* OverlapQuery::Find(Vector2 point, float radius, LayerMask mask,
                               const std::vector<PhysicsSystem::BodyRow>& bodies, uint64_t layoutStamp) {
  b2AABB box;
  box.lowerBound.Set(point.x - radius, point.y - radius);
  box.upperBound.Set(point.x + radius, point.y + radius);
  if (!haveStatic || layoutStamp != staticStamp || !Contains(staticReach, box)) FindStatic(box, layoutStamp);
  // Compared bit for bit: a kept shape test stands only for the very same circle.
  if (!SameBits(point.x, testedPoint.x) || !SameBits(point.y, testedPoint.y) || !SameBits(radius, testedRadius)) {
    for (StaticFixture& s : nearStatic) s.overlaps = -1;
    testedPoint = point;
    testedRadius = radius;
  }
  FindMoving(box, bodies);

  b2CircleShape circle;
  circle.m_radius = radius;
  const b2Transform at(b2Vec2(point.x, point.y), b2Rot(0));
  Collider2D* best = nullptr;
  auto consider = [&](b2Fixture* f, int8_t* keptTest) {
    auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
    if (!c || !mask.Contains(c->gameObject()->layer()) || ObjectGone(*c->gameObject())) return;
    int8_t overlaps = keptTest ? *keptTest : -1;
    if (overlaps < 0) overlaps = b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform());
    if (keptTest) *keptTest = overlaps;
    if (!overlaps) return;
    bool better = !best || (best->trigger && !c->trigger) ||
                  (best->trigger == c->trigger && c->state->sequence < best->state->sequence);
    if (better) best = c;
  };
  for (StaticFixture& s : nearStatic)
    if (b2TestOverlap(broadPhase.GetFatAABB(s.proxy), box)) consider(s.fixture, &s.overlaps);
  for (b2Fixture* f : moving) consider(f, nullptr);
  return best;
}

Collider2D* PhysicsSystem::Overlap(Vector2 point, float radius, LayerMask mask) const {
  return overlaps->Find(point, radius, mask, bodyRows, contacts->LayoutStamp());
}

}  // namespace engine
