// Key state as game code reads it through Input, fed by a backend the test scripts per frame.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {
namespace {

// Runs whatever the test put in `next` at the coming BeginFrame, then forgets it.
class StubBackend : public InputBackend {
 public:
  std::function<void(InputSystem&)> next;
  void Poll(InputSystem& input) override {
    // The function is moved out of `next` before it runs, so a later engine.Frame() without a new
    // feed polls nothing. Otherwise the same presses would be fed again and the tests of frames
    // without input would mean nothing.
    if (next) std::exchange(next, nullptr)(input);
  }
};

// Data takes one path here: a test hands a feed to FrameWith, Engine::Frame makes the input system
// poll the backend, and the static Input calls then answer for the frame just run.
class InputSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetStderr(false); }

  // Runs one frame whose input is `feed`.
  void FrameWith(std::function<void(InputSystem&)> feed) {
    backend->next = std::move(feed);
    engine.Frame(0.02f);
  }

  Engine engine;
  // The raw pointer stays usable for scripting, but `input` takes ownership through its
  // unique_ptr, so nothing here deletes it. The declaration order matters: `input` needs both
  // `engine` and `backend` when it is built, and it is destroyed before the engine it refers to.
  StubBackend* backend = new StubBackend;
  InputSystem input{engine, std::unique_ptr<InputBackend>(backend)};
};

TEST_F(InputSystemTest, HorizontalAxisFromLettersAndArrows) {
  struct Case {
    std::vector<KeyCode> held;
    float axis;
  };
  // Opposite directions cancel out, whichever pair of keys makes them: A with Right gives -1 + 1 =
  // 0.
  const Case cases[] = {
      {{}, 0},
      {{KeyCode::A}, -1},
      {{KeyCode::D}, 1},
      {{KeyCode::Left}, -1},
      {{KeyCode::Right}, 1},
      {{KeyCode::A, KeyCode::D}, 0},
      {{KeyCode::Left, KeyCode::Right}, 0},
      {{KeyCode::A, KeyCode::Right}, 0},
      {{KeyCode::A, KeyCode::Left}, -1},  // two keys of one direction are still one unit
      {{KeyCode::D, KeyCode::Right}, 1},
      {{KeyCode::Space, KeyCode::Q, KeyCode::E}, 0},
  };
  for (const Case& c : cases) {
    FrameWith([&](InputSystem& in) {
      // Held keys carry over from one case to the next, so the feed first releases every key the
      // table uses. A key held in two cases running is released and pressed in one poll and ends
      // up held.
      for (KeyCode k : {KeyCode::A, KeyCode::D, KeyCode::Left, KeyCode::Right, KeyCode::Space, KeyCode::Q, KeyCode::E})
        in.ReleaseKey(k);
      for (KeyCode k : c.held) in.PressKey(k);
    });
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.axis) << "case with " << c.held.size() << " keys, axis " << c.axis;
  }
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);
}

TEST_F(InputSystemTest, DownAndUpLastOneFrameWhileHeldPersists) {
  FrameWith([](InputSystem& in) { in.PressKey(KeyCode::Space); });
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));

  // Key repeat from the OS: another press while held is not a new "down".
  FrameWith([](InputSystem& in) { in.PressKey(KeyCode::Space); });
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));

  // No feed this time: a key stays held without new events until a release arrives.
  engine.Frame(0.02f);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));

  FrameWith([](InputSystem& in) { in.ReleaseKey(KeyCode::Space); });
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));

  engine.Frame(0.02f);
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

TEST_F(InputSystemTest, PressAndReleaseInOneFrameReportsBoth) {
  // Both edges come in one poll, so a tap shorter than a frame still shows as down and up although
  // the key ends the frame released.
  FrameWith([](InputSystem& in) {
    in.PressKey(KeyCode::Q);
    in.ReleaseKey(KeyCode::Q);
  });
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Q));
  EXPECT_FALSE(Input::GetKey(KeyCode::Q));
}

// An up edge needs a key that was held before; a stray release leaves no trace.
TEST_F(InputSystemTest, ReleaseOfAKeyNeverHeldIsNoUp) {
  FrameWith([](InputSystem& in) { in.ReleaseKey(KeyCode::E); });
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::E));
}

TEST_F(InputSystemTest, AHolderOfTheKeyboardReadsItAloneUntilItGoes) {
  GameObject* dialog = GameObject::Create("Dialog");
  GameObject* above = GameObject::Create("Above");
  // From here on the plain Input reads answer as if nothing were pressed, and the holder has to
  // ask with GetKeyDownAs.
  Input::TakeKeyboard(dialog);
  FrameWith([](InputSystem& in) {
    in.PressKey(KeyCode::Right);
    in.PressKey(KeyCode::Escape);
    in.AddText("x");
  });
  EXPECT_FALSE(Input::GetKey(KeyCode::Right)) << "the game behind the dialog";
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::inputString().empty());
  EXPECT_TRUE(Input::GetKeyDownAs(dialog, KeyCode::Escape));

  // No frame runs between the two takes, so the Escape edge of the same frame moves from `dialog`
  // to `above`.
  Input::TakeKeyboard(above);
  EXPECT_FALSE(Input::GetKeyDownAs(dialog, KeyCode::Escape)) << "only the newest holder reads";
  EXPECT_TRUE(Input::GetKeyDownAs(above, KeyCode::Escape));
  // With the newest holder gone the keyboard falls back to `dialog`, not to the game, so the plain
  // read below still gives false.
  Destroy(above);
  engine.Frame(0.02f);
  EXPECT_FALSE(Input::GetKey(KeyCode::Right));
  // Right was pressed while the dialog held the keyboard and was not released since. The true
  // state was tracked all along and only the reading was blocked, so it shows at once, without
  // another frame.
  Input::ReleaseKeyboard(dialog);
  EXPECT_TRUE(Input::GetKey(KeyCode::Right)) << "held all along, read again once released";
}

TEST_F(InputSystemTest, PointerEventsLastOneFrame) {
  FrameWith([](InputSystem& in) {
    in.AddPointerEvent({PointerEvent::Kind::Down, 2, {10, 20}, ""});
    in.AddPointerEvent({PointerEvent::Kind::Move, 2, {12, 22}, ""});
  });
  ASSERT_EQ(Input::PointerEvents().size(), 2u);
  EXPECT_EQ(Input::PointerEvents()[0].kind, PointerEvent::Kind::Down);
  EXPECT_EQ(Input::PointerEvents()[1].screenPosition, Vector2(12, 22));
  engine.Frame(0.02f);
  EXPECT_TRUE(Input::PointerEvents().empty());
}

// Uses no fixture, so no input system exists while it runs. If fixture tests ran earlier in the
// process, it also relies on their systems no longer being current after destruction.
TEST(InputWithoutSystem, ReadsAsReleased) {
  EXPECT_EQ(InputSystem::Current(), nullptr);
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  EXPECT_TRUE(Input::PointerEvents().empty());
}

}  // namespace
}  // namespace engine
