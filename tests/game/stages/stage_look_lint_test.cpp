// How every shipped stage is drawn: caps only on open tops, trap pieces dressed as the ground they
// stand in for, and the pieces that move drawn in front of the ground they move into.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "tests/support/game_harness.h"

namespace game::test {
namespace {

using engine::GameObject;

constexpr int kStages = 73;

struct Box {
  float left, bottom, right, top;
};

// The world rectangle a sprite covers.
Box SpriteBox(const engine::SpriteRenderer& r) {
  const engine::Transform* t = r.gameObject()->transform();
  engine::Vector3 a = t->TransformPoint({-r.size.x / 2, -r.size.y / 2, 0});
  engine::Vector3 b = t->TransformPoint({r.size.x / 2, r.size.y / 2, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const std::string& SpriteName(const engine::SpriteRenderer& r) { return r.sprite().name; }

std::vector<engine::SpriteRenderer*> Renderers() {
  std::vector<engine::SpriteRenderer*> out;
  for (GameObject* o : engine::Engine::Current().Objects())
    if (o->activeInHierarchy())
      if (auto* r = o->GetComponent<engine::SpriteRenderer>()) out.push_back(r);
  return out;
}

// Components of the traps that act on a piece of floor, and the names of the pieces the
// stage-scripted traps move.
const char* const kFloorTraps[] = {"RemoveGround", "RemoveGroundCollider", "Trick", "ShowGround"};
const char* const kMovedPieces[] = {"door", "sad_ground", "smaller_ground", "smaller_ground_s6", "trick_move1"};

class StageLookLintTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.LoadScene("Stage" + std::to_string(GetParam())));
    h.Step(1);
  }
  // The soil of the stage's plain ground, and the highest sorting order of it and its caps.
  void PlainGround(std::string& soil, int& front) {
    front = -1000;
    for (engine::SpriteRenderer* r : Renderers()) {
      const std::string& name = r->gameObject()->name();
      engine::Transform* parent = r->transform()->parent();
      bool plain = name.rfind("Ground", 0) == 0 && !parent;
      bool plainCap = parent && parent->gameObject()->name().rfind("Ground", 0) == 0 && !parent->parent();
      if (plain && soil.empty()) soil = SpriteName(*r);
      if (plain || plainCap) front = std::max(front, r->sortingOrder);
    }
  }
  // The trap pieces of this stage that stand in for the ground.
  static std::vector<GameObject*> Disguised() {
    std::vector<GameObject*> out;
    for (GameObject* o : engine::Engine::Current().Objects()) {
      if (!o->activeInHierarchy()) continue;
      bool trap = std::any_of(std::begin(kFloorTraps), std::end(kFloorTraps),
                              [o](const char* c) { return o->GetComponent(c) != nullptr; });
      bool moved = std::any_of(std::begin(kMovedPieces), std::end(kMovedPieces),
                               [o](const char* n) { return o->name() == n; });
      // A floor that goes when stepped on: the zone's parent.
      if (o->GetComponent("DestroySelfAndParent") && o->transform()->parent())
        out.push_back(o->transform()->parent()->gameObject());
      if (trap || moved) out.push_back(o);
    }
    return out;
  }

  GameHarness h;
};

TEST_P(StageLookLintTest, CapsLieOnlyOnOpenTops) {
  std::vector<Box> solids;
  std::vector<GameObject*> owners;
  for (GameObject* o : engine::Engine::Current().Objects()) {
    auto* c = o->GetComponent<engine::BoxCollider2D>();
    if (!o->activeInHierarchy() || !c || c->isTrigger() || o->tag() == "Player" || o->tag() == "Obstacle") continue;
    if (auto* r = o->GetComponent<engine::SpriteRenderer>()) {
      solids.push_back(SpriteBox(*r));
      owners.push_back(o);
    }
  }
  for (engine::SpriteRenderer* cap : Renderers()) {
    if (!EndsWith(SpriteName(*cap), "_cap")) continue;
    Box b = SpriteBox(*cap);
    GameObject* own = cap->transform()->parent() ? cap->transform()->parent()->gameObject() : nullptr;
    for (size_t i = 0; i < solids.size(); ++i) {
      if (owners[i] == own) continue;
      const Box& s = solids[i];
      bool restsOnIt = std::abs(s.bottom - b.top) < 1e-3f && s.left < b.right - 1e-3f && s.right > b.left + 1e-3f;
      EXPECT_FALSE(restsOnIt) << cap->gameObject()->name() << " of " << (own ? own->name() : "?") << " runs under "
                              << owners[i]->name() << " at x " << std::max(s.left, b.left);
    }
  }
}

TEST_P(StageLookLintTest, TrapPiecesWearTheGroundsLookAndDrawInFrontOfIt) {
  std::string soil;
  int front = 0;
  PlainGround(soil, front);
  ASSERT_TRUE(EndsWith(soil, "_soil")) << soil;
  for (GameObject* piece : Disguised()) {
    auto* r = piece->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(r, nullptr) << piece->name();
    EXPECT_EQ(SpriteName(*r), soil) << piece->name();
    EXPECT_GT(r->sortingOrder, front) << piece->name() << " would sink behind the ground it moves into";
    for (int i = 0; i < piece->transform()->childCount(); ++i) {
      auto* cap = piece->transform()->GetChild(i)->gameObject()->GetComponent<engine::SpriteRenderer>();
      if (cap && EndsWith(SpriteName(*cap), "_cap")) {
        EXPECT_GT(cap->sortingOrder, front) << piece->name();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Campaign, StageLookLintTest, ::testing::Range(1, kStages + 1),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

}  // namespace
}  // namespace game::test
