#pragma once
// The game as a headless run has it, for benchmarks, and the bodies of a loaded scene as plain
// Box2D definitions, so a raw Box2D world can be built beside it.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/systems.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/persistent_store.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "game/mechanics/simple_mover.h"
#include "game/register_components.h"

namespace engine::bench {

/// The game as a headless run has it: every system, the game's components, an in-memory store.
struct HeadlessGame {
  /// `extraRoot`, when given, is searched before the built-in assets.
  explicit HeadlessGame(const std::string& extraRoot = "") {
    engine::Log::SetStderr(false);
    engine::PlayerPrefs::Bind(&store);
    engine::EngineOptions options;
    if (!extraRoot.empty()) options.assetRoots.push_back(extraRoot);
    options.assetRoots.push_back(TRAPSTAGE_ASSETS_DIR);
    core = std::make_unique<engine::Engine>(options);
    game::RegisterAllComponents();
    app::CommandLine cl;
    cl.headless = true;
    systems = std::make_unique<app::Systems>(*core, cl);
  }
  ~HeadlessGame() {
    core->Shutdown();
    systems.reset();
    core.reset();
    engine::PlayerPrefs::Bind(nullptr);
  }
  /// Loads the stage the way a death does (requested, then done at the next frame's start).
  void Reload(const std::string& stage) {
    core->LoadScene(stage);
    core->Frame(0.02f);
  }

  engine::PersistentStore store;
  std::unique_ptr<engine::Engine> core;
  std::unique_ptr<app::Systems> systems;
};

/// `count` copies of the rising obstacle in rows of `perRow` from x = `left`, 1.5 apart (clear of one
/// another), each carried up at `speed` for good by a SimpleMover.
inline void SpawnRisingCopies(int count, int perRow, float left, float speed) {
  for (int i = 0; i < count; ++i) {
    engine::GameObject* copy = engine::Instantiate(
        {"rising_obstacle"}, {left + static_cast<float>(i % perRow) * 1.5f, static_cast<float>(i / perRow) * 1.5f, 0},
        engine::Quaternion::identity());
    auto* mover = copy->AddComponent<game::SimpleMover>();
    mover->speed = speed;
    mover->maxHeight = 1e6f;
  }
}

/// The bodies and shapes of the loaded scene, as plain Box2D definitions.
struct BodyPlan {
  struct Shape {
    b2Vec2 position;
    float angle = 0;
    b2BodyType type = b2_staticBody;
    bool sensor = false;
    bool circle = false;
    float radius = 0;
    std::vector<b2Vec2> points;
    const engine::Rigidbody2D* rigidbody = nullptr;  // the game's body it rides on, if any
  };
  std::vector<Shape> shapes;

  static BodyPlan Of(const engine::Engine& core) {
    BodyPlan plan;
    engine::LocalShape local;
    for (engine::GameObject* o : core.Objects()) {
      if (!o->activeInHierarchy()) continue;
      for (auto* c : o->GetComponents<engine::Collider2D>()) {
        if (!c->enabled()) continue;
        c->GetShape(local);
        Shape s;
        engine::Vector3 p = o->transform()->position();
        engine::Vector3 scale = o->transform()->lossyScale();
        s.position = {p.x, p.y};
        s.angle = o->transform()->eulerAngles().z * b2_pi / 180.0f;
        if (engine::Rigidbody2D* rb = c->attachedRigidbody()) {
          s.rigidbody = rb;
          s.type = rb->bodyType() == engine::RigidbodyType2D::Dynamic     ? b2_dynamicBody
                   : rb->bodyType() == engine::RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                                          : b2_staticBody;
        }
        s.sensor = c->isTrigger();
        s.circle = local.circle;
        s.radius = local.radius * std::max(std::abs(scale.x), std::abs(scale.y));
        for (engine::Vector2 v : local.points) s.points.push_back({v.x * scale.x, v.y * scale.y});
        plan.shapes.push_back(std::move(s));
      }
    }
    return plan;
  }

  /// Creates every body in `world`, its kinematic ones rising at `kinematicSpeed`.
  void CreateRising(b2World& world, float kinematicSpeed) const {
    Create(world);
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
      if (b->GetType() == b2_kinematicBody) b->SetLinearVelocity({0, kinematicSpeed});
  }

  /// Creates every body in `world`, one body per shape; returns them in the order of `shapes`.
  std::vector<b2Body*> Create(b2World& world) const {
    std::vector<b2Body*> bodies;
    for (const Shape& s : shapes) {
      b2BodyDef def;
      def.type = s.type;
      def.position = s.position;
      def.angle = s.angle;
      def.fixedRotation = s.type == b2_dynamicBody;
      b2Body* body = world.CreateBody(&def);
      bodies.push_back(body);
      b2FixtureDef fixture;
      fixture.density = 1;
      fixture.isSensor = s.sensor;
      b2CircleShape circle;
      b2PolygonShape polygon;
      if (s.circle) {
        circle.m_p = s.points.empty() ? b2Vec2(0, 0) : s.points[0];
        circle.m_radius = s.radius;
        fixture.shape = &circle;
      } else {
        if (s.points.size() < 3 || s.points.size() > b2_maxPolygonVertices) continue;
        polygon.Set(s.points.data(), static_cast<int32>(s.points.size()));
        fixture.shape = &polygon;
      }
      body->CreateFixture(&fixture);
    }
    return bodies;
  }
};

}  // namespace engine::bench
