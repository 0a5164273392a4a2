/*
 * Builds and tears down the world a physics test runs in, and turns engine callbacks into events a
 * test can compare. The constructor registers the components and then goes through Restart, so a
 * test that restarts midway gets the same setup as a new one. The builders create objects but run
 * no frame; a test calls Frames to let physics act on them.
 */
#include "tests/physics/physics_fixture.h"

namespace engine::test {

// The event is stored before onEvent runs, so a callback already finds it in the list. A null
// collider is noted as "?".
void Recorder::Note(const char* kind, Collider2D* other, const Collision2D& c) {
  events.push_back({kind, other ? other->gameObject()->name() : "?", c});
  if (onEvent) onEvent(*this);
}

int Recorder::Count(const std::string& kind) const {
  int n = 0;
  for (const Event& e : events) n += e.kind == kind;
  return n;
}

std::vector<std::string> Recorder::Summary() const {
  std::vector<std::string> out;
  for (const Event& e : events) out.push_back(e.kind + ":" + e.other);
  return out;
}

PhysicsTest::PhysicsTest() {
  Log::SetStderr(false);
  RegisterPhysicsComponents();
  Restart();
}

void PhysicsTest::Restart() {
  // The old engine goes first: engines restore the previous current one when they go.
  physics.reset();
  engine.reset();
  EngineOptions options;
  options.assetRoots = {TRAPSTAGE_TEST_DATA_DIR "/assets", TRAPSTAGE_ASSETS_DIR};
  // The resets above matter here: make_unique would otherwise build the new engine while the old
  // one was still alive.
  engine = std::make_unique<Engine>(options);
  physics = std::make_unique<PhysicsSystem>(*engine);
}

PhysicsTest::~PhysicsTest() {
  physics.reset();
  engine.reset();
}

void PhysicsTest::Frames(int n) {
  for (int i = 0; i < n; ++i) engine->Frame(0.02f);
}

GameObject* PhysicsTest::Make(const std::string& name, Vector2 position) {
  GameObject* o = GameObject::Create(name);
  o->transform()->SetPosition(position);
  return o;
}

GameObject* PhysicsTest::Floor(const std::string& name, Vector2 position, Vector2 size) {
  GameObject* o = Make(name, position);
  o->AddComponent<BoxCollider2D>()->SetSize(size);
  return o;
}

GameObject* PhysicsTest::Crate(const std::string& name, Vector2 position, Vector2 size, RigidbodyType2D type) {
  GameObject* o = Make(name, position);
  o->AddComponent<Rigidbody2D>()->SetBodyType(type);
  o->AddComponent<BoxCollider2D>()->SetSize(size);
  return o;
}

}  // namespace engine::test
