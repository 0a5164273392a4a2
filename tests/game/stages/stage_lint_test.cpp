// Every shipped stage, loaded as the game loads it: one character, one goal with the stage's own
// tag, the objects the game's components look up by name or tag, and no way out of the stage alive.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/mechanics/portal_teleport.h"
#include "tests/support/game_harness.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::LogLevel;

constexpr int kStages = 73;
// Highest rise above the highest floor that the walls must hold: a bounce pad's throw (10 units a
// second for the character's mass of 1) is about 5.1 units; a jump is 0.78.
constexpr float kThrowHeight = 5.2f;

struct Box {
  float left, bottom, right, top;
};

Box WorldBox(const engine::Collider2D& c) {
  engine::LocalShape shape;
  c.GetShape(shape);
  const engine::Transform* t = c.gameObject()->transform();
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  std::vector<engine::Vector2> points = shape.points;
  if (shape.circle) {
    engine::Vector2 o = points[0];
    points = {{o.x - shape.radius, o.y - shape.radius}, {o.x + shape.radius, o.y + shape.radius}};
  }
  for (engine::Vector2 p : points) {
    engine::Vector3 w = t->TransformPoint({p.x, p.y, 0});
    b = {std::min(b.left, w.x), std::min(b.bottom, w.y), std::max(b.right, w.x), std::max(b.top, w.y)};
  }
  return b;
}

std::vector<GameObject*> WithComponent(const std::string& type) {
  std::vector<GameObject*> out;
  for (GameObject* o : engine::Engine::Current().Objects())
    if (o->activeInHierarchy() && o->GetComponent(type)) out.push_back(o);
  return out;
}

class StageLintTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.LoadScene(Scene())) << h.Log().Lines().back();
    h.Step(2);  // every Start has run, and the first frames after it
  }
  std::string Scene() const { return "Stage" + std::to_string(GetParam()); }
  std::string StageTag() const { return "s" + std::to_string(GetParam()); }

  GameHarness h;
};

TEST_P(StageLintTest, OneCharacterAndOneGoalWithTheStageTag) {
  std::vector<GameObject*> players = GameObject::FindGameObjectsWithTag("Player");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_NE(players[0]->GetComponent("PlayerMovement"), nullptr);
  std::vector<GameObject*> goals = WithComponent("Goal");
  ASSERT_EQ(goals.size(), 1u);
  EXPECT_EQ(goals[0]->tag(), StageTag());
  auto* zone = goals[0]->GetComponent<engine::Collider2D>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->isTrigger());
}

TEST_P(StageLintTest, StartsWithoutAnErrorAndWithEveryObjectTheGameLooksUp) {
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0) << ::testing::PrintToString(h.Log().Lines());
  for (const char* name : {"LivesText", "GameManage", "Main Camera"}) EXPECT_NE(GameHarness::Find(name), nullptr) << name;
  GameObject* canvas = GameHarness::Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_NE(canvas->transform()->Find("GameOverPanel"), nullptr);
  // The goal hid the backdrop at its start; the text of the line sits inside it.
  GameObject* goalLine = GameHarness::Find("GoalLine");
  ASSERT_NE(goalLine, nullptr);
  engine::Transform* backdrop = goalLine->transform()->Find("SentenceBackdrop");
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->gameObject()->tag(), "img_back_sentense");
  EXPECT_FALSE(backdrop->gameObject()->activeSelf());
  engine::Transform* line = backdrop->Find("Sentence");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->gameObject()->tag(), "sentense");
  EXPECT_NE(line->gameObject()->GetComponent<engine::Text>(), nullptr);
}

/// Objects that a component finds by name when the player sets it off, for its stage tag (or any).
struct NameLookup {
  const char* component;
  const char* stageTag;  // nullptr: whatever its tag
  std::vector<const char*> names;
};

const NameLookup kNameLookups[] = {
    {"MoveDoor", nullptr, {"door"}},
    {"MoveDoorDown", nullptr, {"door"}},
    {"WallGoUp", nullptr, {"sad_ground"}},
    {"SmallerGround", "s3", {"smaller_ground"}},
    {"SmallerGround", "s4", {"smaller_ground"}},
    {"SmallerGround", "s32", {"smaller_ground"}},
    {"SmallerGround", "s6", {"smaller_ground_s6"}},
    {"HiddenObstacle", nullptr, {"mane_tigh_gheyb1", "mane_tigh_gheyb2"}},
    {"MoveObstacle", nullptr, {"parent_trick_move1", "trick_move1"}},
    {"ObstacleComeUpFromGround", "s14", {"hidden_in_ground_obstacle1"}},
};

TEST_P(StageLintTest, EveryTrapFindsTheObjectsItMoves) {
  for (const NameLookup& l : kNameLookups)
    for (GameObject* o : WithComponent(l.component)) {
      if (l.stageTag && o->tag() != l.stageTag) continue;
      for (const char* name : l.names) EXPECT_NE(GameHarness::Find(name), nullptr) << l.component << " needs " << name;
    }
  // Signs of stage 1 count on the label tagged "number", which starts at "0 / 4", and each
  // carries the word that it counts.
  for (GameObject* sign : WithComponent("Words")) {
    if (sign->tag() != "s1") continue;
    auto* word = sign->GetComponent<engine::TextMesh>();
    ASSERT_NE(word, nullptr) << sign->name();
    EXPECT_FALSE(word->text.empty()) << sign->name() << " is a blank sign";
    GameObject* counter = GameObject::FindWithTag("number");
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(counter->GetComponent<engine::Text>(), nullptr);
    EXPECT_EQ(counter->GetComponent<engine::Text>()->text(), "0 / 4");
  }
}

TEST_P(StageLintTest, EveryPortalLeadsToAnotherPortal) {
  // A portal without a destination stops a player who walks into it with an error in the log.
  for (GameObject* portal : WithComponent("PortalTeleport")) {
    auto* teleport = portal->GetComponent<PortalTeleport>();
    ASSERT_TRUE(teleport->destinationPortal) << portal->name() << " leads nowhere";
    GameObject* there = teleport->destinationPortal->gameObject();
    EXPECT_NE(there, portal) << portal->name();
    EXPECT_NE(there->GetComponent<PortalTeleport>(), nullptr) << portal->name() << " leads to " << there->name();
  }
}

TEST_P(StageLintTest, PerStageTrapsCarryTheirStageTag) {
  // These read their own tag to pick their stage's values; any other stage tag would be a slip.
  for (const char* type : {"MoveDoor", "MoveDoorDown", "WallGoUp", "SmallerGround", "SimpleSpawner",
                           "ObstacleComeUpFromGround"})
    for (GameObject* o : WithComponent(type)) EXPECT_EQ(o->tag(), StageTag()) << type << " on " << o->name();
}

/// Traps that only act in one stage, and how many of them that stage holds.
struct BoundTrap {
  int stage;
  const char* component;
  int count;
};

const BoundTrap kBoundTraps[] = {
    {1, "Words", 4},          {3, "SmallerGround", 1},  {4, "SmallerGround", 1},
    {5, "MoveDoor", 1},       {6, "MoveDoor", 1},       {6, "SmallerGround", 1},
    {7, "SimpleSpawner", 1},  {14, "SimpleSpawner", 1}, {14, "ObstacleComeUpFromGround", 1},
    {29, "MoveDoorDown", 1},  {32, "WallGoUp", 1},      {32, "SmallerGround", 1},
    {37, "SimpleSpawner", 1}, {60, "SimpleSpawner", 1},
};

TEST_P(StageLintTest, HoldsTheTrapsBoundToItsStageTag) {
  for (const BoundTrap& b : kBoundTraps) {
    if (b.stage != GetParam()) continue;
    int tagged = 0;
    for (GameObject* o : WithComponent(b.component)) tagged += o->tag() == StageTag();
    EXPECT_EQ(tagged, b.count) << b.component;
  }
  if (GetParam() == 1) {
    EXPECT_NE(GameObject::FindWithTag("number"), nullptr);
  }
}

TEST_P(StageLintTest, WallsAndADeadlyFloorCloseEveryFloor) {
  std::vector<Box> solids, deadly;
  for (GameObject* o : engine::Engine::Current().Objects()) {
    if (!o->activeInHierarchy() || o->tag() == "Player") continue;
    for (auto& c : o->Components()) {
      auto* collider = dynamic_cast<engine::Collider2D*>(c.get());
      if (!collider || collider->isTrigger() || !collider->enabled() || collider->attachedRigidbody()) continue;
      (o->tag() == "Obstacle" ? deadly : solids).push_back(WorldBox(*collider));
    }
  }
  // Walls: the solids taller than any stage is high.
  std::vector<Box> walls, floors;
  for (const Box& b : solids) (b.top - b.bottom >= 8 ? walls : floors).push_back(b);
  ASSERT_FALSE(floors.empty());
  for (const Box& f : floors) {
    const Box* left = nullptr;
    const Box* right = nullptr;
    for (const Box& w : walls) {
      if (w.right <= f.left + 1e-3f && (!left || w.right > left->right)) left = &w;
      if (w.left >= f.right - 1e-3f && (!right || w.left < right->left)) right = &w;
    }
    ASSERT_TRUE(left && right) << "a floor at x " << f.left << ".." << f.right << " has no wall on each side";
    float highest = f.top;
    for (const Box& g : floors)
      if (g.left >= left->right - 1e-3f && g.right <= right->left + 1e-3f) highest = std::max(highest, g.top);
    EXPECT_GE(std::min(left->top, right->top), highest + kThrowHeight) << "walls too low at x " << f.left;
    bool caught = std::any_of(deadly.begin(), deadly.end(), [&](const Box& d) {
      return d.left <= left->right && d.right >= right->left && d.top < f.bottom &&
             d.top >= std::max(left->bottom, right->bottom);
    });
    EXPECT_TRUE(caught) << "nothing deadly below the floor at x " << f.left << ".." << f.right;
  }
}

INSTANTIATE_TEST_SUITE_P(Campaign, StageLintTest, ::testing::Range(1, kStages + 1),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

// The traps that work in any stage appear in several, so each is met more than once.
TEST(CampaignLintTest, EveryFreeTrapAppearsInSeveralStages) {
  const char* traps[] = {"RemoveGround", "Trick",        "RemoveGroundCollider", "DestroySelfAndParent",
                         "ShowGround",   "HiddenObstacle", "MoveObstacle",       "FallingObstacle",
                         "RemovePanke",  "BouncePad",    "RotatorY",             "RotatorZ",
                         "RotateObstacle", "MovingPlatform", "GorzSpawner",      "BallJumper",
                         "PortalTeleport", "Words"};
  std::map<std::string, int> stages;
  for (int n = 1; n <= kStages; ++n) {
    GameHarness h;
    ASSERT_TRUE(h.LoadScene("Stage" + std::to_string(n)));
    for (const char* t : traps) stages[t] += !WithComponent(t).empty();
  }
  for (const char* t : traps) EXPECT_GE(stages[t], 3) << t;
}

}  // namespace
}  // namespace game::test
