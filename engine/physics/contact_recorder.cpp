#include "engine/physics/contact_recorder.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/core/error_boundary.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace {

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// Every component of `o`, checking before each call that an earlier one did not take the
// object away.
void CallAll(GameObject* o, std::string_view hook, const std::function<void(Component&)>& call) {
  const auto& comps = o->Components();
  for (size_t i = 0; i < comps.size(); ++i) {
    if (ObjectGone(*o)) return;
    Component* c = comps[i].get();
    if (!c || !c->IsAlive() || !c->HasStarted()) continue;
    RunGuarded(c, hook, [&] { call(*c); });
  }
}

// Our colliders are circles and convex polygons. Box2D wants the polygon first, so a circle against
// a polygon is computed the other way round and `flipped` says so. False when they do not touch.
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

// Fixtures of other non-dynamic bodies that touch one fixture child of a kinematic body: overlaps
// when one of the two is a trigger, contact manifolds when both are solid.
class KinematicOverlaps : public b2QueryCallback {
 public:
  KinematicOverlaps(b2Fixture* fixture, int32 child, std::vector<KinematicHit>& found)
      : fixture(fixture), child(child), found(found) {}

  bool ReportFixture(b2Fixture* other) override {
    b2Body* mine = fixture->GetBody();
    b2Body* theirs = other->GetBody();
    if (theirs == mine || theirs->GetType() == b2_dynamicBody) return true;
    KinematicHit hit{other, {}, false};
    hit.manifold.pointCount = 0;
    if (!fixture->IsSensor() && !other->IsSensor()) {
      if (CollideSolid(fixture, other, hit.manifold, hit.flipped)) found.push_back(hit);
      return true;
    }
    for (int32 c = 0; c < other->GetShape()->GetChildCount(); ++c)
      if (b2TestOverlap(fixture->GetShape(), child, other->GetShape(), c, mine->GetTransform(),
                        theirs->GetTransform())) {
        found.push_back(hit);
        break;
      }
    return true;
  }

 private:
  b2Fixture* fixture;
  int32 child;
  std::vector<KinematicHit>& found;
};

}  // namespace

size_t ContactRecorder::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<const void*>()(k.a);
  h ^= std::hash<const void*>()(k.b) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h ^ static_cast<size_t>(k.trigger);
}

void ContactRecorder::BeginContact(b2Contact* contact) { Touch(contact, +1); }
void ContactRecorder::EndContact(b2Contact* contact) { Touch(contact, -1); }

void ContactRecorder::Touch(b2Contact* contact, int delta) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* ca = ColliderOf(fa);
  Collider2D* cb = ColliderOf(fb);
  if (!ca || !cb) return;
  // Order the pair by creation so that who hears first does not depend on Box2D's choice of A.
  bool swapped = ca->state->sequence > cb->state->sequence;
  Collider2D* first = swapped ? cb : ca;
  Collider2D* second = swapped ? ca : cb;
  bool trigger = fa->IsSensor() || fb->IsSensor();
  Pair& p = Entry(first, second, trigger);
  if (delta > 0 && p.touching == 0 && !trigger) {
    // Captured now: after the step the bodies have already bounced off each other.
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    // Box2D's normal points from A to B; side `first` wants it from `second` into itself.
    b2Vec2 n = swapped ? wm.normal : -wm.normal;
    p.points.clear();
    for (int i = 0; i < contact->GetManifold()->pointCount; ++i)
      p.points.push_back({{wm.points[i].x, wm.points[i].y}, {n.x, n.y}});
    b2Vec2 va = fa->GetBody()->GetLinearVelocity();
    b2Vec2 vb = fb->GetBody()->GetLinearVelocity();
    b2Vec2 rel = swapped ? va - vb : vb - va;
    p.relativeVelocity = {rel.x, rel.y};
  }
  p.touching += delta;
}

ContactRecorder::Pair& ContactRecorder::Entry(Collider2D* first, Collider2D* second, bool trigger) {
  Key key{first->GetLifetime().get(), second->GetLifetime().get(), trigger};
  auto [it, inserted] = pairs.try_emplace(key);
  Pair& p = it->second;
  if (inserted) {
    p.a = first;
    p.b = second;
    p.trigger = trigger;
  }
  MarkDirty(key, p);
  return p;
}

void ContactRecorder::MarkDirty(const Key& key, Pair& p) {
  if (p.dirty) return;
  p.dirty = true;
  dirtyOrder.push_back(key);
}

void ContactRecorder::SweepKinematic(b2World& world) {
  sweepFound.clear();
  for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
    if (body->GetType() != b2_kinematicBody || !body->IsEnabled()) continue;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        sweepHits.clear();
        KinematicOverlaps query(f, child, sweepHits);
        world.QueryAABB(&query, f->GetAABB(child));
        for (const auto& hit : sweepHits) {
          Collider2D* a = ColliderOf(f);
          Collider2D* b = ColliderOf(hit.other);
          if (!a || !b || a == b) continue;
          bool trigger = f->IsSensor() || hit.other->IsSensor();
          bool swapped = a->state->sequence > b->state->sequence;
          Swept s{swapped ? b : a, swapped ? a : b, trigger, {}, {}};
          if (!trigger) {
            // As side `first` wants them: normals from `second` into it, velocity of `second` minus its own.
            b2Fixture* ma = hit.flipped ? hit.other : f;  // the manifold's side A
            b2Fixture* mb = hit.flipped ? f : hit.other;
            b2WorldManifold wm;
            wm.Initialize(&hit.manifold, ma->GetBody()->GetTransform(), ma->GetShape()->m_radius,
                          mb->GetBody()->GetTransform(), mb->GetShape()->m_radius);
            // Box2D's normal points from A to B; `first` is A unless exactly one of the two swaps happened.
            b2Vec2 n = (swapped != hit.flipped) ? wm.normal : -wm.normal;
            for (int i = 0; i < hit.manifold.pointCount; ++i)
              s.points.push_back({{wm.points[i].x, wm.points[i].y}, {n.x, n.y}});
            b2Vec2 va = f->GetBody()->GetLinearVelocity();
            b2Vec2 vb = hit.other->GetBody()->GetLinearVelocity();
            b2Vec2 rel = swapped ? va - vb : vb - va;
            s.relativeVelocity = {rel.x, rel.y};
          }
          sweepFound.push_back(std::move(s));
        }
      }
  }
  // Creation order, so that the calls come in the same order on every run.
  auto bySequence = [](const Swept& x, const Swept& y) {
    return std::tuple(x.first->state->sequence, x.second->state->sequence, x.trigger) <
           std::tuple(y.first->state->sequence, y.second->state->sequence, y.trigger);
  };
  auto samePair = [](const Swept& x, const Swept& y) {
    return x.first == y.first && x.second == y.second && x.trigger == y.trigger;
  };
  std::sort(sweepFound.begin(), sweepFound.end(), bySequence);
  sweepFound.erase(std::unique(sweepFound.begin(), sweepFound.end(), samePair), sweepFound.end());

  sweepNow.clear();
  for (const Swept& s : sweepFound)
    sweepNow.push_back({s.first->GetLifetime().get(), s.second->GetLifetime().get(), s.trigger});
  for (const Key& key : swept)
    if (std::find(sweepNow.begin(), sweepNow.end(), key) == sweepNow.end())
      if (auto it = pairs.find(key); it != pairs.end()) {
        it->second.touching -= 1;
        MarkDirty(key, it->second);
      }
  for (size_t i = 0; i < sweepFound.size(); ++i) {
    if (std::find(swept.begin(), swept.end(), sweepNow[i]) != swept.end()) continue;
    Swept& s = sweepFound[i];
    Pair& p = Entry(s.first, s.second, s.trigger);
    if (!s.trigger && p.touching == 0) {
      p.points = std::move(s.points);
      p.relativeVelocity = s.relativeVelocity;
    }
    p.touching += 1;
  }
  swept.swap(sweepNow);
}

void ContactRecorder::Dispatch() {
  // Settle every change first: hooks may destroy fixtures, which reports back into `pairs`.
  // The two key lists trade places, so neither gives up its storage.
  dispatchOrder.clear();
  dispatchOrder.swap(dirtyOrder);
  std::vector<Event> events;
  for (const Key& key : dispatchOrder) {
    auto it = pairs.find(key);
    if (it == pairs.end()) continue;
    Pair& p = it->second;
    p.dirty = false;
    bool touching = p.touching > 0;
    if (touching && !p.reported) {
      p.reported = true;
      events.push_back({p.a, p.b, p.trigger, true, p.points, p.relativeVelocity});
    } else if (!touching && p.reported) {
      p.reported = false;
      events.push_back({p.a, p.b, p.trigger, false, {}, {}});
    }
    if (!touching) pairs.erase(it);
  }
  for (const Event& e : events) {
    Deliver(e, true);
    Deliver(e, false);
  }
}

void ContactRecorder::Deliver(const Event& e, bool sideA) {
  // An earlier call may have spawned or enabled components: they start before hearing anything.
  if (Engine* engine = Engine::CurrentOrNull()) engine->StartPending();
  Collider2D* mine = sideA ? e.a.Get() : e.b.Get();
  Collider2D* other = sideA ? e.b.Get() : e.a.Get();
  if (!mine || !other) return;
  GameObject* targets[2] = {mine->gameObject(), nullptr};
  if (Rigidbody2D* rb = mine->attachedRigidbody(); rb && rb->gameObject() != targets[0]) targets[1] = rb->gameObject();

  if (e.trigger) {
    const char* hook = e.enter ? "OnTriggerEnter2D" : "OnTriggerExit2D";
    for (GameObject* o : targets)
      if (o)
        CallAll(o, hook, [&](Component& c) {
          if (e.enter)
            c.OnTriggerEnter2D(other);
          else
            c.OnTriggerExit2D(other);
        });
    return;
  }
  Collision2D collision;
  collision.collider = other;
  collision.otherCollider = mine;
  collision.rigidbody = other->attachedRigidbody();
  collision.gameObject = collision.rigidbody ? collision.rigidbody->gameObject() : other->gameObject();
  float sign = sideA ? 1.0f : -1.0f;
  for (const ContactPoint2D& cp : e.points) collision.contacts.push_back({cp.point, cp.normal * sign});
  collision.relativeVelocity = e.relativeVelocity * sign;
  const char* hook = e.enter ? "OnCollisionEnter2D" : "OnCollisionExit2D";
  for (GameObject* o : targets)
    if (o)
      CallAll(o, hook, [&](Component& c) {
        if (e.enter)
          c.OnCollisionEnter2D(collision);
        else
          c.OnCollisionExit2D(collision);
      });
}

}  // namespace engine
