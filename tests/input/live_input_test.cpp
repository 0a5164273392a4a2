// The SDL backend, fed synthetic SDL events under the dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {
namespace {

// Queues hand-made SDL events, runs one engine frame, then checks what Input reports for that
// frame or what the engine did with the event. The fixture's helpers only push to SDL's queue;
// nothing shows until engine.Frame runs, so all events pushed before one Frame make up that
// frame's input. Held keys, finger ids and the pause state carry over from frame to frame, so the
// steps within a test depend on their order. The hidden 640 by 360 window gives finger and window
// events a window to belong to.
class LiveInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("input test", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_PumpEvents();
    // Making the window can queue events of its own. They are pumped in and thrown away so that a
    // test's first frame sees just what the test pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so the window may still be null here.
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Fills in the scancode alone; the keycode stays zero, so a key can be recognised here just by
  // its physical position.
  void Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    // SDL gives finger positions as fractions of a window, from 0 to 1; this says which window
    // they are fractions of.
    e.tfinger.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
  }
  void Mouse(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  // Pointer events of this frame as (kind, id) pairs.
  std::vector<std::pair<PointerEvent::Kind, int>> Pointers() const {
    std::vector<std::pair<PointerEvent::Kind, int>> out;
    for (auto& p : Input::PointerEvents()) out.emplace_back(p.kind, p.pointerId);
    return out;
  }

  SDL_Window* window = nullptr;
  Engine engine;
  InputSystem input{engine, std::make_unique<LiveInput>()};
};

using Kind = PointerEvent::Kind;

TEST_F(LiveInputTest, KeysByPhysicalPosition) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_A);
  Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);  // not a game key
  engine.Frame(0.02f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));

  Key(SDL_KEYUP, SDL_SCANCODE_A);
  Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
  engine.Frame(0.02f);
  // A goes up and Right goes down in the same frame, so the axis swings from -1 to 1 without a
  // frame at 0.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  // Space had no event in this frame: a key stays held until its key-up arrives.
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
}

TEST_F(LiveInputTest, MouseIsPointerZeroAndTouchEchoesAreDropped) {
  Mouse(SDL_MOUSEBUTTONDOWN, 0, 100, 50);
  // SDL marks the mouse events it makes out of touches with this id. Were they let through, one
  // tap would count twice, as a finger and as the mouse.
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 100, 50);
  engine.Frame(0.02f);
  ASSERT_EQ(Pointers(), (std::vector<std::pair<Kind, int>>{{Kind::Down, 0}}));
  EXPECT_EQ(Input::PointerEvents()[0].screenPosition, Vector2(100, 50));
  EXPECT_TRUE(Input::PointerEvents()[0].targetObject.empty());
}

TEST_F(LiveInputTest, FingersGetStableIdsScaledToTheWindow) {
  Finger(SDL_FINGERDOWN, 901, 0.5f, 0.25f);
  Finger(SDL_FINGERDOWN, 902, 0.1f, 0.9f);
  engine.Frame(0.02f);
  // SDL's ids 901 and 902 become 1 and 2, as 0 belongs to the mouse. The first position is 0.5 *
  // 640 = 320 across and 0.25 * 360 = 90 down.
  ASSERT_EQ(Pointers(), (std::vector<std::pair<Kind, int>>{{Kind::Down, 1}, {Kind::Down, 2}}));
  EXPECT_EQ(Input::PointerEvents()[0].screenPosition, Vector2(320, 90));

  // The first finger lifts; a new finger takes its free id while the second keeps its own.
  Finger(SDL_FINGERUP, 901, 0.5f, 0.25f);
  Finger(SDL_FINGERMOTION, 902, 0.2f, 0.9f);
  Finger(SDL_FINGERDOWN, 903, 0.0f, 0.0f);
  Finger(SDL_FINGERUP, 777, 0.0f, 0.0f);  // never went down: ignored
  engine.Frame(0.02f);
  // Events are handled in the order pushed: 901 lifts before 903 lands, so id 1 is free again
  // within the same frame.
  EXPECT_EQ(Pointers(), (std::vector<std::pair<Kind, int>>{{Kind::Up, 1}, {Kind::Move, 2}, {Kind::Down, 1}}));
}

class PauseProbe : public Behaviour {
 public:
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// What each window event does to the application pause, one frame per row of events.
TEST_F(LiveInputTest, MinimisingPausesAndRestoringResumesOnceEach) {
  struct Row {
    std::vector<SDL_WindowEventID> events;
    // The whole history since the test began, not this row's share: a row that changes nothing
    // repeats the list of the row before.
    std::vector<bool> pausesSoFar;
  };
  const Row rows[] = {
      {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {}},  // another window's turn: play goes on
      {{SDL_WINDOWEVENT_MINIMIZED}, {true}},
      {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}, {true}},  // paused already
      {{SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}, {true, false}},
      {{SDL_WINDOWEVENT_RESTORED}, {true, false}},  // running already
      {{SDL_WINDOWEVENT_HIDDEN}, {true, false, true}},
      {{SDL_WINDOWEVENT_MAXIMIZED}, {true, false, true, false}},
  };
  // One probe lives through all the rows, so each row starts from the pause state the last one
  // left.
  PauseProbe* probe = GameObject::Create("probe")->AddComponent<PauseProbe>();
  for (const Row& row : rows) {
    for (SDL_WindowEventID id : row.events) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = id;
      e.window.windowID = SDL_GetWindowID(window);
      SDL_PushEvent(&e);
    }
    engine.Frame(0.02f);
    EXPECT_EQ(probe->pauses, row.pausesSoFar) << "after event " << int(row.events.front());
  }
}

TEST_F(LiveInputTest, WindowCloseRequestsQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  engine.Frame(0.02f);
  // The close event leaves a request to be read after the frame; it does not end the process by
  // itself.
  EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace engine
