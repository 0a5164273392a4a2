#include "engine/physics/contact_recorder.h"

#include <algorithm>
#include <functional>
#include <string_view>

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

// Fixtures of other non-dynamic bodies that overlap one fixture child of a kinematic body, one
// of the two a trigger.
class KinematicOverlaps : public b2QueryCallback {
 public:
  KinematicOverlaps(b2Fixture* fixture, int32 child) : fixture(fixture), child(child) {}

  bool ReportFixture(b2Fixture* other) override {
    b2Body* mine = fixture->GetBody();
    b2Body* theirs = other->GetBody();
    if (theirs == mine || theirs->GetType() == b2_dynamicBody) return true;
    if (!fixture->IsSensor() && !other->IsSensor()) return true;
    for (int32 c = 0; c < other->GetShape()->GetChildCount(); ++c)
      if (b2TestOverlap(fixture->GetShape(), child, other->GetShape(), c, mine->GetTransform(),
                        theirs->GetTransform())) {
        found.push_back(other);
        break;
      }
    return true;
  }

  std::vector<b2Fixture*> found;

 private:
  b2Fixture* fixture;
  int32 child;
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

void ContactRecorder::SweepKinematicTriggers(b2World& world) {
  std::vector<std::pair<Collider2D*, Collider2D*>> found;
  for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
    if (body->GetType() != b2_kinematicBody || !body->IsEnabled()) continue;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        KinematicOverlaps query(f, child);
        world.QueryAABB(&query, f->GetAABB(child));
        for (b2Fixture* other : query.found) {
          Collider2D* a = ColliderOf(f);
          Collider2D* b = ColliderOf(other);
          if (!a || !b || a == b) continue;
          if (a->state->sequence > b->state->sequence) std::swap(a, b);
          found.emplace_back(a, b);
        }
      }
  }
  // Creation order, so that the calls come in the same order on every run.
  auto bySequence = [](const auto& x, const auto& y) {
    return std::pair(x.first->state->sequence, x.second->state->sequence) <
           std::pair(y.first->state->sequence, y.second->state->sequence);
  };
  std::sort(found.begin(), found.end(), bySequence);
  found.erase(std::unique(found.begin(), found.end()), found.end());

  std::vector<Key> now;
  for (auto [a, b] : found) now.push_back({a->GetLifetime().get(), b->GetLifetime().get(), true});
  for (const Key& key : swept)
    if (std::find(now.begin(), now.end(), key) == now.end())
      if (auto it = pairs.find(key); it != pairs.end()) {
        it->second.touching -= 1;
        MarkDirty(key, it->second);
      }
  for (size_t i = 0; i < found.size(); ++i)
    if (std::find(swept.begin(), swept.end(), now[i]) == swept.end())
      Entry(found[i].first, found[i].second, true).touching += 1;
  swept = std::move(now);
}

void ContactRecorder::Dispatch() {
  // Settle every change first: hooks may destroy fixtures, which reports back into `pairs`.
  std::vector<Key> order;
  order.swap(dirtyOrder);
  std::vector<Event> events;
  for (const Key& key : order) {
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
