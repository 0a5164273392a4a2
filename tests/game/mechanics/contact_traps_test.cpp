/*
 * Puts the player or a crate into the stage's traps and reads back which objects remain, where
 * they stand, their colours and body settings, and what was logged. In most tests the crate goes
 * first, as the mover that must change nothing, and the player follows. Zones are tested with
 * Enter, which parks the mover far away again, so a second call is a new entry; solid tops are
 * tested with Land, which leaves the mover there until Place takes it off. Tests of a missing part
 * destroy it and step a frame before the entry, so that the trap runs without it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/render.h"
#include "game/mechanics/obstacle_trigger.h"
#include "game/mechanics/remove_panke.h"
#include "tests/game/mechanics/mechanics_fixture.h"

namespace game::test {
namespace {

using engine::Color;
using engine::LogLevel;
using engine::RigidbodyType2D;

// Start of the log line a trap writes for an object it has looked up; the object's name follows
// directly. The tests search for these exact bytes, so a change in the trap's message has to be
// made here too.
constexpr const char* kFound = "آبجکت پیدا شد: ";

class ContactTrapsTest : public MechanicsTest {
 protected:
  // Runs before each test and each parameter row, so objects removed or bodies moved by one are
  // back for the next.
  void SetUp() override { Open("MechContactTraps"); }
  static engine::GameObject* Crate() { return Get("Crate"); }
  // Reads the renderer without a null check, so it must not be called for an object whose sprite
  // renderer a test has destroyed.
  static Color SpriteColor(const std::string& name) {
    return Get(name)->GetComponent<engine::SpriteRenderer>()->color();
  }
};

// One zone and what its entry takes away. With an empty `zonePath` the named object is itself the
// zone.
struct ZoneRow {
  const char* name;
  const char* zonePath;  // the object entered, below `name` when not empty
  std::vector<const char*> removed;
};

class TriggerRemovalTest : public ContactTrapsTest, public ::testing::WithParamInterface<ZoneRow> {};

// Only the character sets these zones off; each takes away its own object (and its parent).
TEST_P(TriggerRemovalTest, OnlyThePlayerEntryRemovesTheObject) {
  const ZoneRow& row = GetParam();
  // Held as a Ref, not a raw pointer, because the zone is destroyed during the test and is still
  // asked about at the end.
  engine::Ref<engine::GameObject> zone = *row.zonePath ? Child(row.name, row.zonePath) : Get(row.name);
  Enter(zone.Get(), Crate());
  for (const char* name : row.removed) EXPECT_TRUE(Exists(name)) << name << " went for a crate";
  Enter(zone.Get());
  for (const char* name : row.removed) EXPECT_FALSE(Exists(name)) << name;
  // The zone must be gone as well, whether it was the named object or a child that went with its
  // parent.
  EXPECT_FALSE(zone);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Zones, TriggerRemovalTest,
                         ::testing::Values(ZoneRow{"RemoveGround", "Zone", {"RemoveGround"}},
                                           ZoneRow{"Trick", "", {"Trick"}},
                                           ZoneRow{"FloorWithZone", "Zone", {"FloorWithZone"}},
                                           ZoneRow{"PopUpZone", "", {"PopUpZone"}}));

// The roles are swapped here: the player is the mover that must change nothing, and the crate sets
// the zone off.
TEST_F(ContactTrapsTest, ZoneWithAnotherPlayerTagReactsToThatTagAndWithoutParentRemovesItselfOnly) {
  engine::GameObject* zone = Get("OrphanZone");
  Enter(zone);
  EXPECT_TRUE(Exists("OrphanZone"));
  Enter(zone, Crate());  // the crate is tagged "Ground", the tag this zone waits for
  EXPECT_FALSE(Exists("OrphanZone"));
  EXPECT_TRUE(Exists("Crate"));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

TEST_F(ContactTrapsTest, FloorGoesAtThePlayersSolidTouchOnly) {
  Land(Get("RemoveGroundCollider"), 0.6f, Crate());
  EXPECT_TRUE(Exists("RemoveGroundCollider"));
  // Land left the crate on the floor; it has to go before the player is dropped on the same spot.
  Place(Crate(), kAway);
  Land(Get("RemoveGroundCollider"), 0.75f);
  EXPECT_FALSE(Exists("RemoveGroundCollider"));
}

TEST_F(ContactTrapsTest, HiddenBlockShowsAtEachTouchWithItsOwnColourOpaque) {
  Land(Get("ShowGround"), 0.6f, Crate());
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "hit"), 0);
  EXPECT_EQ(SpriteColor("ShowGround").a, 0);
  Place(Crate(), kAway);
  // Each round needs a fresh contact, so the player is taken off the block before the next
  // landing. Three landings must give three "hit" lines: one per touch, not one per frame of
  // standing there.
  for (int i = 0; i < 3; ++i) {
    Land(Get("ShowGround"), 0.75f);
    Place(Player(), kAway, 1);
  }
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "hit"), 3);
  // Red, green and blue are the block's own; alpha has gone from 0 to 1.
  EXPECT_EQ(SpriteColor("ShowGround"), (Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(ContactTrapsTest, BladesTakeTheirMaterialColourOpaque) {
  Enter(Get("HiddenObstacleZone"), Crate());
  EXPECT_EQ(SpriteColor("mane_tigh_gheyb1"), (Color{0.1f, 0.1f, 0.1f, 0.2f}));
  Enter(Get("HiddenObstacleZone"));
  // All four channels differ from the starting 0.1, 0.1, 0.1, 0.2, which shows that the whole
  // colour is replaced and not just its alpha.
  EXPECT_EQ(SpriteColor("mane_tigh_gheyb1"), (Color{0.7f, 0.6f, 0.5f, 1}));
  EXPECT_EQ(SpriteColor("mane_tigh_gheyb2"), (Color{0.2f, 0.8f, 0.4f, 1}));
  auto lines = h.Log().Lines();
  std::vector<std::string> found;
  for (const std::string& l : lines)
    if (l.find(kFound) != std::string::npos) found.push_back(l);
  // Compares the full list, so a repeated line, an extra one or the two blades in the other order
  // would fail.
  EXPECT_EQ(found, (std::vector<std::string>{engine::Log::Format(LogLevel::Info, std::string(kFound) + "mane_tigh_gheyb1"),
                                             engine::Log::Format(LogLevel::Info, std::string(kFound) + "mane_tigh_gheyb2")}));
}

// One missing part and how far the reveal gets before it stops with a single error.
struct BladeFault {
  const char* name;
  bool removeObject;  // else only its sprite renderer goes
  int foundLines;
  bool firstRevealed;
};

class HiddenBladeFaultTest : public ContactTrapsTest, public ::testing::WithParamInterface<BladeFault> {};

TEST_P(HiddenBladeFaultTest, StopsWhereTheMissingPartIsNeeded) {
  const BladeFault& row = GetParam();
  engine::GameObject* blade = Get(row.name);
  if (row.removeObject)
    engine::Destroy(blade);
  else
    engine::Destroy(blade->GetComponent<engine::SpriteRenderer>());
  h.Step();
  Enter(Get("HiddenObstacleZone"));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  int found = 0;
  for (const std::string& l : h.Log().Lines()) found += l.find(kFound) != std::string::npos;
  EXPECT_EQ(found, row.foundLines);
  // When the first blade has lost its renderer there is no colour to read, so that row's
  // `firstRevealed` is not compared.
  if (row.removeObject || std::string(row.name) != "mane_tigh_gheyb1") {
    EXPECT_EQ(SpriteColor("mane_tigh_gheyb1").a == 1, row.firstRevealed);
  }
}

// The rows pin down the order of work: find and log blade 1, find and log blade 2, then colour 1,
// then colour 2. Without blade 2 there is one line and blade 1 stays hidden; with just its
// renderer missing, both lines are there and blade 1 is already opaque.
INSTANTIATE_TEST_SUITE_P(Faults, HiddenBladeFaultTest,
                         ::testing::Values(BladeFault{"mane_tigh_gheyb1", false, 2, false},
                                           BladeFault{"mane_tigh_gheyb2", true, 1, false},
                                           BladeFault{"mane_tigh_gheyb2", false, 2, true}));

TEST_F(ContactTrapsTest, MissingFirstBladeStopsBeforeAnyLine) {
  engine::Destroy(Get("mane_tigh_gheyb1"));
  h.Step();
  Enter(Get("HiddenObstacleZone"));
  EXPECT_FALSE(h.Log().Contains(kFound));
  // The name comes from another line, the failure's, since no line with kFound was written.
  EXPECT_TRUE(h.Log().Contains("mane_tigh_gheyb1"));
  EXPECT_EQ(SpriteColor("mane_tigh_gheyb2").a, 0);
}

TEST_F(ContactTrapsTest, ShiftZoneMovesTheObstacleOneUnitPerEntryAndRemovesTheOther) {
  engine::Vector3 start = PositionOf("parent_trick_move1");
  Enter(Get("MoveObstacleZone"), Crate());
  EXPECT_EQ(PositionOf("parent_trick_move1"), start);
  Enter(Get("MoveObstacleZone"));
  EXPECT_FALSE(Exists("trick_move1"));
  // The other obstacle went at the first entry; this one shows that the shift still works without
  // it.
  Enter(Get("MoveObstacleZone"));
  // Two player entries of one unit each; the crate's adds none.
  EXPECT_EQ(PositionOf("parent_trick_move1"), (start + engine::Vector3{2, 0, 0}));
  EXPECT_EQ(h.Log().Count(LogLevel::Info, std::string(kFound) + "parent_trick_move1"), 2);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

// The shift is one world unit along X even when the obstacle hangs under a turned, scaled parent.
TEST_F(ContactTrapsTest, ShiftZoneMovesTheObstacleAlongWorldXUnderAMovedParent) {
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  holder->transform()->SetPosition({5, 1, 0});
  // With this turn and the scale of 2, a shift of 1 in local X would come out as 2 units along
  // world Y, so the checks below tell the two apart.
  holder->transform()->SetRotation(engine::Quaternion::Euler(0, 0, 90));
  holder->transform()->SetLocalScale({2, 2, 1});
  engine::Transform* obstacle = Get("parent_trick_move1")->transform();
  obstacle->SetParent(holder->transform());
  // Read after the change of parent, so that the shift alone is measured.
  engine::Vector3 start = obstacle->position();
  Enter(Get("MoveObstacleZone"));
  engine::Vector3 moved = obstacle->position();
  EXPECT_NEAR(moved.x, start.x + 1, 1e-4);
  EXPECT_NEAR(moved.y, start.y, 1e-4);
}

TEST_F(ContactTrapsTest, ShiftZoneWithoutItsObstacleStopsBeforeTheLine) {
  engine::Destroy(Get("parent_trick_move1"));
  h.Step();
  Enter(Get("MoveObstacleZone"));
  EXPECT_FALSE(h.Log().Contains(kFound));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  // The failed lookup ends the entry before the removal, so the other obstacle stays.
  EXPECT_TRUE(Exists("trick_move1"));
}

TEST_F(ContactTrapsTest, PopUpRisesOnlyUnderTheStageTagAndOnce) {
  engine::Vector3 start = PositionOf("hidden_in_ground_obstacle1");
  Enter(Get("PopUpZoneS13"));
  EXPECT_TRUE(Exists("PopUpZoneS13"));
  EXPECT_EQ(PositionOf("hidden_in_ground_obstacle1"), start);
  Enter(Get("PopUpZone"));
  engine::Vector3 risen = PositionOf("hidden_in_ground_obstacle1");
  EXPECT_FLOAT_EQ(risen.y, start.y + 0.57f);
  EXPECT_EQ(risen.x, start.x);
  // The zone removes itself after the rise, which is why it works once.
  EXPECT_FALSE(Exists("PopUpZone"));
}

// The lookup fails before the zone removes itself, so the zone is still there and each entry adds
// another error.
TEST_F(ContactTrapsTest, PopUpWithoutItsObstacleStaysAndTriesAgain) {
  engine::Destroy(Get("hidden_in_ground_obstacle1"));
  h.Step();
  Enter(Get("PopUpZone"));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  Enter(Get("PopUpZone"));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 2);
  EXPECT_TRUE(Exists("PopUpZone"));
}

TEST_F(ContactTrapsTest, FallingObstacleDropsAtThePlayersEntryAndFalls) {
  auto* rb = Get("FallingObstacle")->GetComponent<engine::Rigidbody2D>();
  engine::GameObject* zone = Child("FallingObstacle", "Zone");
  Enter(zone, Crate());
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
  h.Step(10);
  // Ten frames without any fall: a kinematic body is not moved by gravity, so the exact comparison
  // holds.
  EXPECT_EQ(PositionOf("FallingObstacle").y, 4);
  Enter(zone);
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_FLOAT_EQ(rb->mass(), 0.5f);
  EXPECT_FLOAT_EQ(rb->drag(), 0);
  EXPECT_FLOAT_EQ(rb->angularDrag(), 0.05f);
  h.Step(10);
  float fallen = PositionOf("FallingObstacle").y;
  EXPECT_LT(fallen, 3.9f);
  // Falling is negative Y, so the smaller value expected after the next entry means a faster fall,
  // not a restart from rest.
  engine::Vector2 v = rb->velocity();
  Enter(zone);  // while falling: the same settings again, the fall goes on
  EXPECT_LT(rb->velocity().y, v.y);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

TEST_F(ContactTrapsTest, FallingObstacleWithoutBodyFailsEveryEntryAndStays) {
  engine::Destroy(Get("FallingObstacle")->GetComponent<engine::Rigidbody2D>());
  h.Step();
  engine::GameObject* zone = Child("FallingObstacle", "Zone");
  Enter(zone);
  Enter(zone);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 2);
  EXPECT_EQ(PositionOf("FallingObstacle").y, 4);
}

// An ObstacleTrigger on a bare object logs an error at each entry, unlike the fan's zone built the
// same way further down, which stays silent.
TEST_F(ContactTrapsTest, TriggerWithoutFallingObstacleFailsEveryEntry) {
  engine::GameObject* zone = engine::GameObject::Create("LoneTrigger");
  zone->transform()->SetPosition({-30, 0, 0});
  zone->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
  zone->AddComponent<ObstacleTrigger>();
  h.Step();
  Enter(zone);
  Enter(zone);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 2);
}

TEST_F(ContactTrapsTest, FanDropsAtThePlayersEntry) {
  auto* rb = Get("Fan")->GetComponent<engine::Rigidbody2D>();
  Enter(Child("Fan", "Zone"), Crate());
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
  Enter(Child("Fan", "Zone"));
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_FLOAT_EQ(rb->mass(), 5);
  EXPECT_FLOAT_EQ(rb->gravityScale(), 1);
  EXPECT_FLOAT_EQ(rb->drag(), 0);
  EXPECT_FLOAT_EQ(rb->angularDrag(), 0.05f);
  h.Step(10);
  EXPECT_LT(PositionOf("Fan").y, 3.9f);
}

TEST_F(ContactTrapsTest, FanZoneWithoutItsFanDoesNothing) {
  engine::GameObject* zone = engine::GameObject::Create("EmptyFanZone");
  zone->transform()->SetPosition({-30, 0, 0});
  zone->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
  zone->AddComponent<RemovePanke>();
  h.Step();
  Enter(zone);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

struct BounceRow {
  float mass;
  // Measured from the pad's position to the crate's; a higher drop lands faster, yet must leave at
  // the same speed.
  float dropHeight;
  float sideSpeed;
  float bounciness;  // a bouncy body still leaves at bounceForce / mass: its own rebound is cancelled
};

class BouncePadTest : public ContactTrapsTest, public ::testing::WithParamInterface<BounceRow> {};

// Whatever its speed before, a body landing on the pad leaves upward at bounceForce / mass with
// its horizontal speed unchanged.
TEST_P(BouncePadTest, LandingBodyLeavesAtForceOverMass) {
  const BounceRow& row = GetParam();
  auto* rb = Crate()->GetComponent<engine::Rigidbody2D>();
  rb->SetMass(row.mass);
  // Keeps the crate level, so the landing cannot turn part of its motion into spin.
  rb->SetFreezeRotation(true);
  // Without friction the landing itself keeps the horizontal speed, so what is left is the pad's.
  Crate()->GetComponent<engine::Collider2D>()->SetSharedMaterial(
      std::make_shared<engine::PhysicsMaterial2D>(0, row.bounciness));
  // Runs no frames, and comes before SetVelocity because Place sets the velocity to zero.
  Place(Crate(), PositionOf("BouncePad") + engine::Vector3{0, row.dropHeight, 0}, 0);
  rb->SetVelocity({row.sideSpeed, 0});
  // Stops at the first frame with upward speed, before gravity has slowed the crate again.
  ASSERT_TRUE(h.StepUntil([&] { return rb->velocity().y > 0; }, 200));
  // The pad's force is 10: mass 2 leaves at 5, mass 0.5 at 20.
  EXPECT_NEAR(rb->velocity().y, 10 / row.mass, 1e-4);
  EXPECT_NEAR(rb->velocity().x, row.sideSpeed, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BouncePadTest,
                         ::testing::Values(BounceRow{1, 0.5f, 0, 0}, BounceRow{2, 0.5f, 0, 0},
                                           BounceRow{0.5f, 4, 0, 0}, BounceRow{1, 2, 0.5f, 0},
                                           BounceRow{1, 4, 0, 0.8f}));

TEST_F(ContactTrapsTest, BodySlidingIntoThePadsSideIsNotThrown) {
  auto* rb = Crate()->GetComponent<engine::Rigidbody2D>();
  engine::Vector3 pad = PositionOf("BouncePad");
  // Starts 2 units left of the pad; at speed 3, 40 frames of 0.02 s cover up to 2.4 units, enough
  // to reach its side.
  Place(Crate(), {pad.x - 2, -2.7f, 0}, 0);
  rb->SetVelocity({3, 0});
  for (int i = 0; i < 40; ++i) {
    h.Step();
    EXPECT_LT(rb->velocity().y, 1) << "frame " << i;
  }
}

TEST_F(ContactTrapsTest, FallingObstacleLandingOnThePadIsThrownToo) {
  auto* rb = Get("FallingObstacle")->GetComponent<engine::Rigidbody2D>();
  // Moved while still kinematic, so it hangs above the pad until the entry; its zone is a child
  // and moves along with it.
  Get("FallingObstacle")->transform()->SetPosition(PositionOf("BouncePad") + engine::Vector3{0, 3, 0});
  Enter(Child("FallingObstacle", "Zone"));
  ASSERT_TRUE(h.StepUntil([&] { return rb->velocity().y > 0; }, 200));
  // The drop sets the mass to 0.5, so the pad's 10 gives a speed of 20.
  EXPECT_NEAR(rb->velocity().y, 10 / 0.5f, 1e-3);
}

}  // namespace
}  // namespace game::test
