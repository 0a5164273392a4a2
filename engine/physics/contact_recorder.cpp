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
    p.points.Clear();
    for (int i = 0; i < contact->GetManifold()->pointCount; ++i) p.points.Add({{wm.points[i].x, wm.points[i].y}, {n.x, n.y}});
    b2Vec2 va = fa->GetBody()->GetLinearVelocity();
    b2Vec2 vb = fb->GetBody()->GetLinearVelocity();
    b2Vec2 rel = swapped ? va - vb : vb - va;
    p.relativeVelocity = {rel.x, rel.y};
  }
  p.touching += delta;
}

ContactRecorder::Pair& ContactRecorder::Entry(Collider2D* first, Collider2D* second, bool trigger) {
  Key key{first->GetLifetime().get(), second->GetLifetime().get(), trigger};
  auto it = pairs.find(key);
  if (it == pairs.end()) {
    if (spareNodes.empty()) {
      it = pairs.try_emplace(key).first;
    } else {
      auto node = std::move(spareNodes.back());
      spareNodes.pop_back();
      node.key() = key;
      it = pairs.insert(std::move(node)).position;
    }
    it->second.a = first;
    it->second.b = second;
    it->second.trigger = trigger;
  }
  Pair& p = it->second;
  MarkDirty(key, p);
  return p;
}

void ContactRecorder::MarkDirty(const Key& key, Pair& p) {
  if (p.dirty) return;
  p.dirty = true;
  dirtyOrder.push_back(key);
}

void ContactRecorder::FixtureAdded(b2Fixture* f) {
  ++layoutStamp;
  kinematic.Added(f);
  KeepRoomFor(++fixtureCount);
}

void ContactRecorder::KeepRoomFor(size_t count) {
  if (pairs.size() + spareNodes.size() >= count) return;
  // Lists grow by doubling, so that a scene of many fixtures is not copied at every one.
  auto grow = [count](auto& list) {
    if (list.capacity() < count) list.reserve(std::max(count, 2 * list.capacity()));
  };
  grow(spareNodes);
  grow(events);
  grow(dirtyOrder);
  grow(dispatchOrder);
  grow(sweepChanges);
  grow(sweepOrder);
  if (static_cast<float>(pairs.bucket_count()) * pairs.max_load_factor() < static_cast<float>(count))
    pairs.reserve(2 * count);
  std::unordered_map<Key, Pair, KeyHash> maker;
  while (pairs.size() + spareNodes.size() < count) {
    maker.try_emplace(Key{});
    spareNodes.push_back(maker.extract(maker.begin()));
  }
}

void ContactRecorder::FixtureRemoving(b2Fixture* f) {
  ++layoutStamp;
  if (fixtureCount > 0) --fixtureCount;
  sweepChanges.clear();
  kinematic.Removed(f, sweepChanges);
  Count(sweepChanges);
}

void ContactRecorder::StaticMoved(b2Body* body) {
  ++layoutStamp;
  kinematic.StaticMoved(body);
}

void ContactRecorder::SweepKinematic() {
  sweepChanges.clear();
  kinematic.Sweep(sweepChanges);
  Count(sweepChanges);
}

void ContactRecorder::Count(std::vector<KinematicSweep::Change>& changes) {
  if (changes.empty()) return;
  sweepOrder.clear();
  for (const KinematicSweep::Change& c : changes) {
    Collider2D* a = ColliderOf(c.kinematic);
    Collider2D* b = ColliderOf(c.other);
    if (!a || !b || a == b) continue;
    bool swapped = a->state->sequence > b->state->sequence;
    sweepOrder.push_back({swapped ? b : a, swapped ? a : b, c.kinematic->IsSensor() || c.other->IsSensor(), &c});
  }
  std::sort(sweepOrder.begin(), sweepOrder.end(), [](const Swept& x, const Swept& y) {
    return std::tuple(x.first->state->sequence, x.second->state->sequence, x.trigger, x.change->touching) <
           std::tuple(y.first->state->sequence, y.second->state->sequence, y.trigger, y.change->touching);
  });
  for (const Swept& s : sweepOrder) {
    const KinematicSweep::Change& c = *s.change;
    if (!c.touching) {
      if (auto it = pairs.find({s.first->GetLifetime().get(), s.second->GetLifetime().get(), s.trigger});
          it != pairs.end()) {
        it->second.touching -= 1;
        MarkDirty(it->first, it->second);
      }
      continue;
    }
    Pair& p = Entry(s.first, s.second, s.trigger);
    if (!s.trigger && p.touching == 0) {
      // As side `first` wants them: normals from `second` into it, velocity of `second` minus its own.
      bool swapped = s.first != ColliderOf(c.kinematic);
      b2Fixture* ma = c.flipped ? c.other : c.kinematic;  // the manifold's side A
      b2Fixture* mb = c.flipped ? c.kinematic : c.other;
      b2WorldManifold wm;
      wm.Initialize(&c.manifold, ma->GetBody()->GetTransform(), ma->GetShape()->m_radius,
                    mb->GetBody()->GetTransform(), mb->GetShape()->m_radius);
      // Box2D's normal points from A to B; `first` is A unless exactly one of the two swaps happened.
      b2Vec2 n = (swapped != c.flipped) ? wm.normal : -wm.normal;
      p.points.Clear();
      for (int i = 0; i < c.manifold.pointCount; ++i) p.points.Add({{wm.points[i].x, wm.points[i].y}, {n.x, n.y}});
      b2Vec2 va = c.kinematic->GetBody()->GetLinearVelocity();
      b2Vec2 vb = c.other->GetBody()->GetLinearVelocity();
      b2Vec2 rel = swapped ? va - vb : vb - va;
      p.relativeVelocity = {rel.x, rel.y};
    }
    p.touching += 1;
  }
}

void ContactRecorder::Dispatch() {
  // Settle every change first: hooks may destroy fixtures, which reports back into `pairs`.
  // The two key lists trade places, so neither gives up its storage.
  dispatchOrder.clear();
  dispatchOrder.swap(dirtyOrder);
  events.clear();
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
    if (!touching) {
      auto node = pairs.extract(it);
      node.mapped() = Pair{};
      spareNodes.push_back(std::move(node));
    }
  }
  // A call may make colliders, and room for their pairs is made in this very list: each event is
  // copied out by index before it is delivered, never read through a reference into the list.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event e = events[i];
    Deliver(e, true);
    Deliver(e, false);
  }
  events.clear();  // lets go of the colliders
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
  for (const ContactPoint2D& cp : e.points) collision.contacts.Add({cp.point, cp.normal * sign});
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
