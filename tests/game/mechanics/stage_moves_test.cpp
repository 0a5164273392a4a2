/*
 * Tests mechanisms that slide a door, raise a wall or shrink a floor, each picking its target and
 * duration from the tag on its own object. Most tests build the objects by hand: first the thing
 * to be moved, then a trigger with the component, whose run is started by calling its method by
 * name. A run takes its first step inside that call, one more per frame, and logs its finish line
 * a frame after reaching the target. The last tests load a scene and start the run through a real
 * zone entry instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/game/mechanics/mechanics_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;

// A frame time exact in binary, so that no step lands on a duration by rounding luck.
constexpr float kDt = 0.0625f;
// WallGoUp is expected to log this same line, so it does not tell a door from a wall.
constexpr const char* kDoorLine = "تکان دادن در تمام شد.";
constexpr const char* kShrunkLine = "کوچک کردن تمام شد.";

// Names the one coordinate a row follows from its start to its target.
enum class Channel { PosX, PosY, ScaleX };

struct MoveRow {
  const char* component;
  const char* tag;
  const char* moved;
  Channel channel;
  float target;
  float duration;
  const char* finishLine;
  bool flattens;  // the "s4" and "s6" floors: then Y scale to 0.1219785
};

// Reads local values because that is what the mechanisms write. For an object without a parent
// they equal the world values.
float Read(const engine::Transform* t, Channel c) {
  switch (c) {
    case Channel::PosX: return t->localPosition().x;
    case Channel::PosY: return t->localPosition().y;
    case Channel::ScaleX: return t->localScale().x;
  }
  return 0;
}

class StageMovesTest : public MechanicsTest {
 protected:
  // The frame time is fixed when the harness is built, so a test that needs another one has to
  // derive a fixture and pass it here.
  explicit StageMovesTest(float dt = kDt) : MechanicsTest(HarnessOptions{{}, false, dt}) {}

  // Replaces the usual opening of a scene: most tests here want nothing present except what they
  // create themselves.
  void SetUp() override { h.Step(); }

  /// A mechanism of `component` on a fresh object tagged `tag`, after its first frame.
  engine::Component* Mechanism(const std::string& component, const std::string& tag) {
    engine::GameObject* o = engine::GameObject::Create("Trigger");
    // The tag has to be in place before the component is added and gets its first frame, since the
    // tag selects the values.
    o->SetTag(tag);
    engine::Component* c = o->AddComponent(component);
    h.Step();
    return c;
  }
  // The call goes through the type's method table, so one helper serves all the components, whose
  // entry method has the same name whether they shrink anything or not.
  static void StartRun(engine::Component* c) { c->Type()->methods.at("StartShrinking")(*c); }
  static engine::Transform* Moved(const std::string& name, engine::Vector3 position, engine::Vector3 scale) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->SetPosition(position);
    o->transform()->SetLocalScale(scale);
    return o->transform();
  }
  int Finished(const char* line) { return h.Log().Count(LogLevel::Info, line); }
};

class StageMoveTableTest : public StageMovesTest, public ::testing::WithParamInterface<MoveRow> {};

// Every row: the tag logged, a linear step at once and one per frame from the start value to the
// target, the exact target and the finish line one frame after the step that reached it.
TEST_P(StageMoveTableTest, MovesFromTheStartValueToTheTargetOneStepPerFrame) {
  const MoveRow& row = GetParam();
  engine::Transform* moved = Moved(row.moved, {30, 2, 0}, {1.5f, 0.8f, 1});
  engine::Component* c = Mechanism(row.component, row.tag);
  const float start = Read(moved, row.channel);
  // A duration that is no multiple of the frame time is rounded up: 0.2 / 0.0625 = 3.2 gives 4
  // steps, and 0.1 / 0.0625 = 1.6 gives 2.
  const int steps = static_cast<int>(std::ceil(row.duration / kDt));

  StartRun(c);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, row.tag), 1);
  // The value is checked before stepping, because the first step was taken inside StartRun. For
  // "s5" with 0.2 s, X goes from 30 to 30 + 7.69 x 0.3125 = 32.40 at n = 1, and the fourth step is
  // capped at the target.
  for (int n = 1; n <= steps; ++n) {
    float t = std::min(1.0f, n * kDt / row.duration);
    EXPECT_NEAR(Read(moved, row.channel), start + (row.target - start) * t, 1e-4) << "step " << n;
    // Must hold even at the last step: the target is reached in one frame and announced in the
    // next.
    EXPECT_EQ(Finished(row.finishLine), 0);
    h.Step();
  }
  // The loop's last h.Step() has already taken the first Y step here, since the second phase
  // follows the first without a pause and without a finish line between them.
  if (row.flattens) {
    // The Y phase: from the Y scale it had, to 0.1219785 over 0.1 s (two steps of 1/16 s).
    EXPECT_FLOAT_EQ(moved->localScale().x, row.target);
    // One frame is 0.0625 / 0.1 = 0.625 of this phase, which takes Y from 0.8 to about 0.376. The
    // next frame is capped at the end value.
    EXPECT_NEAR(moved->localScale().y, 0.8f + (0.1219785f - 0.8f) * 0.625f, 1e-5);
    h.Step();
    EXPECT_NEAR(moved->localScale().y, 0.1219785f, 1e-6);
    EXPECT_EQ(Finished(row.finishLine), 0);
    h.Step();
    EXPECT_EQ(moved->localScale(), (engine::Vector3{row.target, 0.1219785f, 1}));
  }
  EXPECT_EQ(Read(moved, row.channel), row.target);
  EXPECT_EQ(Finished(row.finishLine), 1);
  // A few more frames show that the run has ended and does not repeat its finish line.
  h.Step(3);
  EXPECT_EQ(Finished(row.finishLine), 1);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

// The same tag can mean different things to different components: "s6" moves "door" for MoveDoor
// but "smaller_ground_s6" for SmallerGround.
INSTANTIATE_TEST_SUITE_P(
    Stages, StageMoveTableTest,
    ::testing::Values(MoveRow{"MoveDoor", "s5", "door", Channel::PosX, 37.69f, 0.2f, kDoorLine, false},
                      MoveRow{"MoveDoor", "s6", "door", Channel::PosX, 167.4f, 0.2f, kDoorLine, false},
                      MoveRow{"MoveDoorDown", "s29", "door", Channel::PosY, -2.405f, 0.2f, kDoorLine, false},
                      MoveRow{"WallGoUp", "s32", "sad_ground", Channel::PosY, 1.55f, 0.1f, kDoorLine, false},
                      MoveRow{"SmallerGround", "s3", "smaller_ground", Channel::ScaleX, 0.16f, 0.2f, kShrunkLine, false},
                      MoveRow{"SmallerGround", "s4", "smaller_ground", Channel::ScaleX, 0.3f, 0.1f, kShrunkLine, true},
                      MoveRow{"SmallerGround", "s6", "smaller_ground_s6", Channel::ScaleX, 0.3f, 0.1f, kShrunkLine, true},
                      MoveRow{"SmallerGround", "s32", "smaller_ground", Channel::ScaleX, 0.16f, 0.2f, kShrunkLine,
                              false}));

struct QuietRow {
  const char* component;
  const char* tag;
};

class UnlistedTagTest : public StageMovesTest, public ::testing::WithParamInterface<QuietRow> {};

// A tag without values: the tag is logged and nothing moves, every object present.
TEST_P(UnlistedTagTest, LogsTheTagAndMovesNothing) {
  const QuietRow& row = GetParam();
  // Everything the components could look up is present, so a quiet log comes from the tag having
  // no values and not from a failed lookup.
  engine::Transform* objects[] = {Moved("door", {30, 2, 0}, {1, 1, 1}), Moved("sad_ground", {31, 2, 0}, {1, 1, 1}),
                                  Moved("smaller_ground", {32, 2, 0}, {1, 1, 1}),
                                  Moved("smaller_ground_s6", {33, 2, 0}, {1, 1, 1})};
  engine::Component* c = Mechanism(row.component, row.tag);
  StartRun(c);
  h.Step(10);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, row.tag), 1);
  for (engine::Transform* t : objects) {
    EXPECT_EQ(t->localScale(), engine::Vector3::one()) << t->gameObject()->name();
    EXPECT_EQ(t->position().y, 2) << t->gameObject()->name();
  }
  EXPECT_FALSE(h.Log().Contains(kDoorLine));
  EXPECT_FALSE(h.Log().Contains(kShrunkLine));
  // A run that does nothing must leave the component in place, unlike a completed MoveDoorDown
  // run, which removes it.
  EXPECT_TRUE(c->IsAlive());
}

// Several of these tags are listed for another component, such as "s29" for MoveDoorDown but not
// MoveDoor, so the values must not be shared between them.
INSTANTIATE_TEST_SUITE_P(Tags, UnlistedTagTest,
                         ::testing::Values(QuietRow{"MoveDoor", "s7"}, QuietRow{"MoveDoor", "s29"},
                                           QuietRow{"MoveDoorDown", "s5"}, QuietRow{"WallGoUp", "s3"},
                                           QuietRow{"SmallerGround", "Untagged"}, QuietRow{"SmallerGround", "s5"}));

struct MissingRow {
  const char* component;
  const char* tag;
  bool tagLogged;  // the lookup comes after the tag line
};

class MissingObjectTest : public StageMovesTest, public ::testing::WithParamInterface<MissingRow> {};

TEST_P(MissingObjectTest, StopsWithAnErrorWhereTheObjectIsLookedUp) {
  const MissingRow& row = GetParam();
  StartRun(Mechanism(row.component, row.tag));
  h.Step(5);
  // Exactly one error after five frames: the run ends at the failed lookup and is not tried again.
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, row.tag), row.tagLogged ? 1 : 0);
}

// MoveDoor fails even for "s7", a tag it has no values for, because it needs the door before it
// looks at the tag. SmallerGround logs the tag first and then looks for the object that tag names.
INSTANTIATE_TEST_SUITE_P(Objects, MissingObjectTest,
                         ::testing::Values(MissingRow{"MoveDoor", "s5", false}, MissingRow{"MoveDoor", "s7", false},
                                           MissingRow{"MoveDoorDown", "s29", false},
                                           MissingRow{"WallGoUp", "s32", false}, MissingRow{"SmallerGround", "s3", true},
                                           MissingRow{"SmallerGround", "s6", true}));

// No floor exists here, so the absence of an error proves that the tag is judged before any
// lookup.
TEST_F(StageMovesTest, SmallerGroundWithoutStageTagLooksNothingUp) {
  StartRun(Mechanism("SmallerGround", "Untagged"));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

// The doors start from the world coordinate and write local ones: under a parent at X 10 the
// door at world X 30 starts from local 30 and ends at local 37.69 (world 47.69).
TEST_F(StageMovesTest, DoorUnderAParentStartsFromWorldAndWritesLocal) {
  engine::GameObject* parent = engine::GameObject::Create("Frame");
  parent->transform()->SetPosition({10, 0, 0});
  engine::Transform* door = Moved("door", {30, 2, 0}, {1, 1, 1});
  door->SetParent(parent->transform());
  StartRun(Mechanism("MoveDoor", "s5"));
  // The door's local X is 20 under this parent. Starting from the world's 30, the first step
  // writes 32.40; starting from the local value it would write about 25.53.
  EXPECT_NEAR(door->localPosition().x, 30 + 7.69f * (kDt / 0.2f), 1e-4);
  h.Step(4);
  EXPECT_FLOAT_EQ(door->localPosition().x, 37.69f);
  EXPECT_FLOAT_EQ(door->position().x, 47.69f);
}

TEST_F(StageMovesTest, SecondRunStartsFromWhereTheFirstLeftIt) {
  engine::Transform* floor = Moved("smaller_ground", {0, 0, 0}, {1, 1, 1});
  engine::Component* c = Mechanism("SmallerGround", "s3");
  StartRun(c);
  h.Step(5);
  StartRun(c);
  // Checked right after the second start: the run goes from 0.16 to 0.16, so the floor must not
  // jump back to its full width, though tag and finish line are logged again.
  EXPECT_FLOAT_EQ(floor->localScale().x, 0.16f);
  h.Step(5);
  EXPECT_FLOAT_EQ(floor->localScale().x, 0.16f);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "s3"), 2);
  EXPECT_EQ(Finished(kShrunkLine), 2);
}

TEST_F(StageMovesTest, WallRisesOnceEvenWhenEnteredTwiceDuringTheRise) {
  engine::Transform* wall = Moved("sad_ground", {0, -3, 0}, {1, 1, 1});
  engine::Component* c = Mechanism("WallGoUp", "s32");
  StartRun(c);
  // What blocks later runs is set when a rise completes, not when it begins. Both runs therefore
  // log the tag and the finish line.
  StartRun(c);  // a second run during the first still starts
  h.Step(4);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "s32"), 2);
  EXPECT_EQ(Finished(kDoorLine), 2);
  // Puts the wall back down so that a third run would be visible. It must neither log nor move it.
  wall->SetPosition({0, -3, 0});
  StartRun(c);
  h.Step(4);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "s32"), 2);
  EXPECT_EQ(wall->position().y, -3);
}

TEST_F(StageMovesTest, DroppedDoorRemovesItsTriggerAfterTheRun) {
  Moved("door", {0, 2, 0}, {1, 1, 1});
  engine::Ref<engine::Component> c = Mechanism("MoveDoorDown", "s29");
  StartRun(c.Get());
  // The step in StartRun and these three frames make the four steps of 0.2 s, so the target is
  // reached but the run has not ended. The component goes only after the closing frame.
  h.Step(3);
  EXPECT_TRUE(c);
  h.Step(2);
  EXPECT_FALSE(c);
}

TEST_F(StageMovesTest, ObjectDestroyedDuringTheRunStopsItWithAnError) {
  engine::Transform* door = Moved("door", {30, 2, 0}, {1, 1, 1});
  StartRun(Mechanism("MoveDoor", "s5"));
  // One step has already been taken, so the object is lost in the middle of a run. The run must
  // end with a single error and without claiming to have finished.
  engine::Destroy(door->gameObject());
  h.Step(5);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  EXPECT_FALSE(h.Log().Contains(kDoorLine));
}

class LongFrameTest : public StageMovesTest {
 protected:
  // Longer than the door's 0.2 s, so the step fraction of 1.25 has to be capped at 1 or the door
  // would overshoot its target.
  LongFrameTest() : StageMovesTest(0.25f) {}
};

TEST_F(LongFrameTest, FirstStepAlreadyWritesTheTargetAndTheLineFollowsNextFrame) {
  engine::Transform* door = Moved("door", {30, 2, 0}, {1, 1, 1});
  StartRun(Mechanism("MoveDoor", "s5"));
  EXPECT_FLOAT_EQ(door->position().x, 37.69f);
  EXPECT_EQ(Finished(kDoorLine), 0);
  h.Step();
  EXPECT_EQ(Finished(kDoorLine), 1);
}

struct EntryFrameRow {
  float dt;
  float doorX;  // after the frame of the entry: 30 + 7.69 x min(1, dt / 0.2)
};

class EntryFrameTest : public StageMovesTest, public ::testing::WithParamInterface<EntryFrameRow> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so it can already be read here to
  // choose the frame time.
  EntryFrameTest() : StageMovesTest(GetParam().dt) {}
};

// The first step runs inside the physics step that saw the entry, yet adds the frame's duration.
TEST_P(EntryFrameTest, FirstStepOfAnEntryAddsTheFramesDuration) {
  ASSERT_TRUE(h.LoadScene("MechStageMoves"));
  h.Step();
  engine::Transform* door = Get("door")->transform();
  // Exactly one frame passes, so the door shows the first step alone. At 0.1 s that is half of 0.2
  // s: 30 + 7.69 x 0.5 = 33.845.
  Place(Player(), PositionOf("MoveDoorZone"), 1);
  EXPECT_EQ(Finished(kDoorLine), 0);
  EXPECT_NEAR(door->position().x, GetParam().doorX, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, EntryFrameTest,
                         ::testing::Values(EntryFrameRow{0.5f, 37.69f}, EntryFrameRow{0.1f, 33.845f},
                                           EntryFrameRow{0.05f, 31.9225f}, EntryFrameRow{0.02f, 30.769f}),
                         [](const auto& info) {
                           // Adding 0.5 rounds to the nearest millisecond; a plain cast would cut
                           // a product just under a whole number down by one and give a misleading
                           // name.
                           return "dt" + std::to_string(static_cast<int>(info.param.dt * 1000 + 0.5f)) + "ms";
                         });

TEST_F(StageMovesTest, PlayerEntryStartsTheRunAndOtherObjectsDoNot) {
  engine::Transform* door = Moved("door", {30, 2, 0}, {1, 1, 1});
  ASSERT_TRUE(h.LoadScene("MechStageMoves"));
  h.Step();
  // Fetched again after the load, so that the checks below follow the scene's own door, the one
  // its zone moves.
  door = Get("door")->transform();
  Enter(Get("Crate"), Get("Crate"));
  Enter(Get("MoveDoorZone"), Get("Crate"));
  EXPECT_EQ(door->position().x, 30);
  // With no second object given, the player is the one that enters. Five frames are enough for the
  // four steps of a 0.2 s run.
  Enter(Get("MoveDoorZone"));
  h.Step(5);
  EXPECT_FLOAT_EQ(door->position().x, 37.69f);
}

}  // namespace
}  // namespace game::test
