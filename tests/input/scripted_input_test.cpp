// The replay script: parsing, its errors, and what each verb does to the frames of a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

namespace engine {
namespace {

using Verb = ScriptedInput::Step::Verb;

// Gives the message of the parse error, or a fixed text if the script is accepted, so a case that
// wrongly parses fails its comparison with something readable. "run.txt" is the name that messages
// start with.
std::string ParseError(const std::string& text) {
  try {
    ScriptedInput::FromText(text, "run.txt");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

// The lines are out of order and mix leading spaces, a tab, a carriage return, comments and a last
// line without a newline. A '#' after white space starts a comment, while the one inside "Left#1"
// belongs to the name, and "Play Button" keeps its inner space.
TEST(ScriptedInputParse, GoodScriptInFrameOrder) {
  auto script = ScriptedInput::FromText(
      "# warm-up\n"
      "\n"
      "  3 down D   # walk right\n"
      "1 tap Space\n"
      "7 click Play Button\n"
      "5\tpointer-down  Left#1 \r\n"
      "6 pointer-up Left#1\n"
      "8 pause\n"
      "9 resume\n"
      "10 quit",
      "run.txt");
  const auto& steps = script->Steps();
  // Eight script lines give nine steps, because a tap becomes a press and a release. The check is
  // fatal since the loop below indexes `expected` by the number of steps.
  ASSERT_EQ(steps.size(), 9u);
  struct Expected {
    long frame;
    Verb verb;
    KeyCode key;
    std::string target;
  };
  // "1 tap Space" turns into down on frame 1 and up on frame 2, and the rest is sorted by frame.
  const Expected expected[] = {
      {1, Verb::Down, KeyCode::Space, ""},  {2, Verb::Up, KeyCode::Space, ""},
      {3, Verb::Down, KeyCode::D, ""},      {5, Verb::PointerDown, KeyCode::None, "Left#1"},
      {6, Verb::PointerUp, KeyCode::None, "Left#1"},
      {7, Verb::Click, KeyCode::None, "Play Button"},
      {8, Verb::Pause, KeyCode::None, ""},  {9, Verb::Resume, KeyCode::None, ""},
      {10, Verb::Quit, KeyCode::None, ""},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].frame, expected[i].frame);
    EXPECT_EQ(steps[i].verb, expected[i].verb);
    EXPECT_EQ(steps[i].key, expected[i].key);
    EXPECT_EQ(steps[i].target, expected[i].target);
  }
}

TEST(ScriptedInputParse, EveryKeyNameIsKnown) {
  for (const char* name : {"Left", "Right", "A", "D", "Space", "Q", "E", "Escape"}) {
    auto script = ScriptedInput::FromText(std::string("1 down ") + name, "run.txt");
    // at(0) throws if the line gave no step, so an empty result can't pass for a known key.
    EXPECT_NE(script->Steps().at(0).key, KeyCode::None) << name;
  }
}

TEST(ScriptedInputParse, BadLinesNameFileAndLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"1 down D\n2 jump\n", "run.txt:2: unknown verb 'jump'"},
      {"x down D", "run.txt:1: bad frame number 'x'"},
      {"0 down D", "run.txt:1: bad frame number '0'"},
      {"-3 down D", "run.txt:1: bad frame number '-3'"},
      {"4x down D", "run.txt:1: bad frame number '4x'"},
      {"# c\n\n3", "run.txt:3: missing verb"},
      {"1 down", "run.txt:1: missing key"},
      {"1 tap W", "run.txt:1: unknown key 'W'"},
      {"1 up space", "run.txt:1: unknown key 'space'"},
      {"1 down D D", "run.txt:1: unexpected 'D' after down"},
      {"1 click   ", "run.txt:1: missing object name"},
      {"1 pause now", "run.txt:1: unexpected 'now' after pause"},
      {"1 DOWN D", "run.txt:1: unknown verb 'DOWN'"},
      {"9223372036854775807 tap D", "run.txt:1: frame number 9223372036854775807 is out of range (1 to 10^12)"},
      {"1000000000001 down D", "run.txt:1: frame number 1000000000001 is out of range (1 to 10^12)"},
      {"99999999999999999999 down D", "run.txt:1: frame number 99999999999999999999 is out of range (1 to 10^12)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(ScriptedInputParse, FileErrorsUseThePath) {
  // The process id in the name keeps test runs going on at the same time from sharing a file.
  auto path = std::filesystem::temp_directory_path() / ("trapstage-input-" + std::to_string(::getpid()) + ".txt");
  {
    // The stream lives in its own block so that it is flushed and closed before FromFile opens the
    // path.
    std::ofstream out(path);
    out << "1 down A\n2 hop\n";
  }
  try {
    ScriptedInput::FromFile(path.string());
    // ADD_FAILURE lets the test go on, so the temporary file is still removed below.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), path.string() + ":2: unknown verb 'hop'");
  }
  std::filesystem::remove(path);
  EXPECT_THROW(ScriptedInput::FromFile(path.string()), std::runtime_error);
}

TEST(ScriptedInputParse, OnlyRegularFilesOfBoundedSizeAreRead) {
  struct Case {
    const char* path;
    std::string error;
  };
  // /dev/zero never ends, so reading it to the end would not finish; it has to be refused by its
  // file type before any reading. A directory and a missing path get messages of their own.
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: cannot open: not a regular file"},
      {"/tmp", "/tmp: cannot open: is a directory"},
      {"/nonexistent/run.input", "/nonexistent/run.input: cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      ScriptedInput::FromFile(c.path);
      ADD_FAILURE() << c.path << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  auto big = std::filesystem::temp_directory_path() / ("trapstage-big-" + std::to_string(::getpid()) + ".input");
  { std::ofstream create(big); }
  // The limit is 16 << 20 = 16777216 bytes and the file is one byte longer. Resizing sets the
  // length without writing 16 MB from the test.
  std::filesystem::resize_file(big, (16u << 20) + 1);
  try {
    ScriptedInput::FromFile(big.string());
    ADD_FAILURE() << "no error for a big file";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), big.string() + ": cannot open: larger than 16777216 bytes");
  }
  std::filesystem::remove(big);
}

// Records pause hooks and what the keyboard axis said in each Update.
class Probe : public Behaviour {
 public:
  // One entry per hook call, oldest first, so a test can check the order of pauses as well as
  // their number.
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// Walks right or left by the keyboard axis, one unit per second of frame time.
class AxisWalker : public Behaviour {
 public:
  // At the fixture's 0.1 second frames a held direction moves the object by 0.1 on x per frame,
  // and an axis of 0 leaves it in place.
  void Update() override {
    transform()->SetLocalPosition(transform()->localPosition() +
                                  Vector3(Input::GetAxisRaw("Horizontal") * 1.0f * Engine::Current().DeltaTime(), 0, 0));
  }
};

// The engine exists from the beginning, but input joins only when a test calls Start. That lets a
// test set up objects or run frames first. `input` is declared after `engine` and so is destroyed
// before it.
class ScriptedRun : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetStderr(false); }

  void Start(const std::string& text) {
    input = std::make_unique<InputSystem>(engine, ScriptedInput::FromText(text, "run.txt"));
  }
  // Frames are numbered from 1, so the first call runs the steps that a script gives for frame 1.
  void Frame() { engine.Frame(0.1f); }

  Engine engine;
  std::unique_ptr<InputSystem> input;
};

TEST_F(ScriptedRun, KeysChangeAtTheirFrames) {
  Start("2 down D\n4 up D\n4 down A\n6 tap Space\n");
  struct Expected {
    bool dHeld, dDown, dUp, aHeld, spaceDown, spaceUp;
  };
  // Row i holds what is expected on frame i + 1. On frame 4 D goes up while A goes down, and the
  // tap on 6 has its down edge on 6 and its up edge on 7.
  const Expected frames[] = {
      {false, false, false, false, false, false},  // 1
      {true, true, false, false, false, false},    // 2
      {true, false, false, false, false, false},   // 3
      {false, false, true, true, false, false},    // 4
      {false, false, false, true, false, false},   // 5
      {false, false, false, true, true, false},    // 6
      {false, false, false, true, false, true},    // 7
      {false, false, false, true, false, false},   // 8
  };
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    Frame();
    SCOPED_TRACE(engine.FrameCount());
    const Expected& e = frames[i];
    EXPECT_EQ(Input::GetKey(KeyCode::D), e.dHeld);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::D), e.dDown);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::D), e.dUp);
    EXPECT_EQ(Input::GetKey(KeyCode::A), e.aHeld);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), e.spaceDown);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), e.spaceUp);
  }
}

TEST_F(ScriptedRun, TapReleaseComesBeforeTheNextFramesPresses) {
  // The tap on 5 puts its release on frame 6, where the script also presses D, and the press
  // stands first in the text. Were it applied first, it would count as a repeat of a held key and
  // the release would then leave D up. With the release first, frame 6 shows an up, a down and a
  // held key.
  Start("6 down D\n5 tap D\n");
  Frame();
  Frame();
  Frame();
  Frame();
  Frame();
  // Frame 5, the press of the tap.
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::D));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::D));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
}

TEST_F(ScriptedRun, ClickIsDownUpClickOnOneFrame) {
  Start("2 click Play Button\n3 pointer-down Left\n4 pointer-up Left\n");
  Frame();
  EXPECT_TRUE(Input::PointerEvents().empty());
  Frame();
  // One click step gives the whole gesture, with the object's name as target and pointer 0, the id
  // the mouse has in live input.
  const auto& events = Input::PointerEvents();
  ASSERT_EQ(events.size(), 3u);
  const PointerEvent::Kind kinds[] = {PointerEvent::Kind::Down, PointerEvent::Kind::Up, PointerEvent::Kind::Click};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]);
    EXPECT_EQ(events[i].targetObject, "Play Button");
    EXPECT_EQ(events[i].pointerId, 0);
  }
  Frame();
  // Unlike a click, pointer-down and pointer-up give one event apiece, so a script can hold a
  // press over several frames.
  ASSERT_EQ(Input::PointerEvents().size(), 1u);
  EXPECT_EQ(Input::PointerEvents()[0].kind, PointerEvent::Kind::Down);
  Frame();
  ASSERT_EQ(Input::PointerEvents().size(), 1u);
  EXPECT_EQ(Input::PointerEvents()[0].kind, PointerEvent::Kind::Up);
}

TEST_F(ScriptedRun, PauseResumeAndQuit) {
  Probe* probe = GameObject::Create("probe")->AddComponent<Probe>();
  Start("2 pause\n3 resume\n5 quit\n");
  Frame();
  EXPECT_TRUE(probe->pauses.empty());
  Frame();
  EXPECT_EQ(probe->pauses, std::vector<bool>{true});
  // The script goes on counting frames while the game is paused; otherwise the resume on frame 3
  // would never be reached.
  Frame();
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
  Frame();
  // Frame 4: the quit step is still one frame ahead.
  EXPECT_FALSE(engine.QuitRequested());
  Frame();
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(ScriptedRun, LateJoinAppliesMissedSteps) {
  // Two frames pass before there is any input system, so the step for frame 1 is already overdue
  // when the script starts. It is applied at the first poll, on frame 3, and not skipped, and the
  // press still makes a down edge there.
  Frame();
  Frame();
  Start("1 down D\n");
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
}

TEST_F(ScriptedRun, AxisReaderWalksUnderScriptedKeys) {
  GameObject* walker = GameObject::Create("walker");
  walker->AddComponent<AxisWalker>();
  // Held D from frame 2 to 5 (four frames of walking right), then A for frames 7 and 8.
  Start("2 down D\n6 up D\n7 down A\n9 up A\n");
  for (int i = 0; i < 10; ++i) Frame();
  // Four frames right and two left at 0.1 each make 0.4 - 0.2 = 0.2. Frames 1, 6, 9 and 10 add
  // nothing. The tolerance covers the rounding of repeated float sums.
  EXPECT_NEAR(walker->transform()->localPosition().x, 0.4f - 0.2f, 1e-5f);
}

}  // namespace
}  // namespace engine
