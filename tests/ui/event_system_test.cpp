/*
 * Drives the UI event system through whole engine frames: a test queues pointer events, the
 * backend hands them to the input system during Frame(), and the test then reads click counters,
 * recorders or Pressed(). Events carry either a screen position or an object name, and both ways
 * must respect what lies on top. Nothing is dispatched until a frame runs, so expectations come
 * after Frame() or Tap(). The last test needs no events and checks the rectangle layout by itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// Pointer events queued by the test, handed to the input system at the next frame.
class QueuedPointers : public InputBackend {
 public:
  // Events go over in the order they were queued. Clearing the queue keeps a later frame from
  // delivering them again.
  void Poll(InputSystem& input) override {
    for (PointerEvent& e : queued) input.AddPointerEvent(e);
    queued.clear();
  }
  std::vector<PointerEvent> queued;
};

// Counts what reaches its object.
class Recorder : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  void OnPointerDown(PointerEventData& e) override {
    ++downs;
    lastPointer = e.pointerId;
  }
  void OnPointerUp(PointerEventData& e) override {
    ++ups;
    // Kept from the release itself, because Pressed() is already null once that frame is over.
    upPress = e.pointerPress;
  }
  void OnPointerClick(PointerEventData&) override { ++clicks; }
  int downs = 0, ups = 0, clicks = 0, lastPointer = -1;
  GameObject* upPress = nullptr;
};

// A canvas over the default 1280x720 screen with elements placed in reference pixels
// (origin at the lower-left corner of the screen).
class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() {
    Log::SetStderr(false);
    RegisterUiComponents();
    auto backend = std::make_unique<QueuedPointers>();
    // The raw pointer is taken before the move. The backend then belongs to the input system, so
    // this pointer is good only while input lives.
    pointers = backend.get();
    input = std::make_unique<InputSystem>(engine, std::move(backend));
    events = std::make_unique<EventSystem>(engine);
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // An element whose lower-left corner is at (x, y) in reference pixels.
  GameObject* Element(const char* name, float x, float y, float w, float h, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent((parent ? parent : canvas)->transform(), false);
    auto* r = o->AddComponent<RectTransform>();
    // With anchors and pivot all at the lower-left, anchoredPosition is the offset from the
    // parent's lower-left corner and sizeDelta is the plain size.
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->anchoredPosition = {x, y};
    r->sizeDelta = {w, h};
    o->AddComponent<Image>();
    return o;
  }
  Button* ButtonAt(const char* name, float x, float y, int* clickCount) {
    GameObject* o = Element(name, x, y, 100, 100);
    auto* b = o->AddComponent<Button>();
    // The listener holds the caller's pointer, so the counter must outlive every click on this
    // button.
    b->onClick.AddListener([clickCount] { ++*clickCount; });
    return b;
  }

  // Screen pixels of a reference point (y flips: the screen counts from the top).
  static Vector2 Screen(float x, float y) { return {x, 720 - y}; }
  void Queue(PointerEvent::Kind kind, Vector2 at, int id = 0) { pointers->queued.push_back({kind, id, at, ""}); }
  void QueueNamed(PointerEvent::Kind kind, const std::string& name) { pointers->queued.push_back({kind, 0, {}, name}); }
  void Frame() { engine.Frame(1.0f / 60); }
  // Press and release arrive in the same frame, so a tap also checks that a click needs no frame
  // in between.
  void Tap(Vector2 at, int id = 0) {
    Queue(PointerEvent::Kind::Down, at, id);
    Queue(PointerEvent::Kind::Up, at, id);
    Frame();
  }

  // Members are destroyed in reverse order, so the event and input systems go before the engine
  // they were built on. Keep engine declared first.
  Engine engine;
  QueuedPointers* pointers = nullptr;
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<EventSystem> events;
  GameObject* canvas = nullptr;
};

TEST_F(EventSystemTest, TheTopmostElementTakesThePress) {
  int under = 0, over = 0;
  // Under spans 100 to 200 on both axes and Over 150 to 250, so (175, 175) lies in both and (120,
  // 120) only in Under.
  ButtonAt("Under", 100, 100, &under);
  ButtonAt("Over", 150, 150, &over);  // later in the hierarchy: drawn on top
  Tap(Screen(175, 175));              // where both overlap
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  Tap(Screen(120, 120));  // only the lower one there
  EXPECT_EQ(under, 1);
  Tap(Screen(600, 600));  // nothing there
  EXPECT_EQ(under + over, 2);
}

TEST_F(EventSystemTest, APanelOnTopBlocksTheButtonsBeneath) {
  int clicks = 0;
  ButtonAt("Play", 100, 100, &clicks);
  // The panel has only an Image and no handler, yet it must swallow the press rather than let it
  // fall through.
  GameObject* panel = Element("Panel", 0, 0, 1280, 720);
  Tap(Screen(150, 150));
  EXPECT_EQ(clicks, 0);
  panel->SetActive(false);
  Tap(Screen(150, 150));
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, APressOnAButtonsLabelClicksTheButton) {
  int clicks = 0;
  Button* b = ButtonAt("Continue", 100, 100, &clicks);
  // The child spans 110 to 190 on the screen, so the tap at (150, 150) lands on the label. The
  // label has no click handler of its own, and the click has to reach its parent.
  GameObject* label = Element("Label", 10, 10, 80, 80, b->gameObject());
  label->AddComponent<Text>()->SetText("Continue");
  Tap(Screen(150, 150));
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TheReleaseGoesToThePressedElementAndClicksOnlyOverIt) {
  GameObject* left = Element("Left", 100, 100, 100, 100);
  GameObject* right = Element("Right", 400, 100, 100, 100);
  auto* l = left->AddComponent<Recorder>();
  auto* r = right->AddComponent<Recorder>();

  Queue(PointerEvent::Kind::Down, Screen(150, 150));
  Frame();
  EXPECT_EQ(events->Pressed(0), left);
  Queue(PointerEvent::Kind::Up, Screen(450, 150));  // slid off onto the other element
  Frame();
  EXPECT_EQ(l->downs, 1);
  EXPECT_EQ(l->ups, 1);
  // The release still names the element where the press began, although the pointer is over the
  // other one by then.
  EXPECT_EQ(l->upPress, left);
  EXPECT_EQ(l->clicks, 0);
  EXPECT_EQ(r->downs + r->ups + r->clicks, 0);
  EXPECT_EQ(events->Pressed(0), nullptr);

  Tap(Screen(150, 150));
  EXPECT_EQ(l->clicks, 1);

  // A press that began on nothing does not click what it is released over.
  Queue(PointerEvent::Kind::Down, Screen(900, 600));
  // Without a pressed object there is nobody to send the release to, so even OnPointerUp stays
  // silent on the right element.
  Queue(PointerEvent::Kind::Up, Screen(450, 150));
  Frame();
  EXPECT_EQ(r->ups + r->clicks, 0);
}

TEST_F(EventSystemTest, ANonInteractableButtonIgnoresClicksButHandlersStillHearThePress) {
  int clicks = 0;
  Button* b = ButtonAt("FreeLives", 100, 100, &clicks);
  // The recorder shares the button's object. It shows that the press was delivered there and that
  // only the button's own listeners were held back.
  auto* rec = b->gameObject()->AddComponent<Recorder>();
  b->SetInteractable(false);
  Tap(Screen(150, 150));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(rec->downs, 1);
  b->SetInteractable(true);
  Tap(Screen(150, 150));
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TwoPointersHoldTwoButtonsAtOnce) {
  GameObject* left = Element("Left", 100, 100, 100, 100);
  GameObject* jump = Element("Jump", 1000, 100, 100, 100);
  auto* l = left->AddComponent<Recorder>();
  auto* j = jump->AddComponent<Recorder>();
  // Each pointer id keeps its own pressed object, so the ids must differ for both presses to be
  // held side by side.
  Queue(PointerEvent::Kind::Down, Screen(150, 150), 1);
  Queue(PointerEvent::Kind::Down, Screen(1050, 150), 2);
  Frame();
  EXPECT_EQ(events->Pressed(1), left);
  EXPECT_EQ(events->Pressed(2), jump);
  EXPECT_EQ(l->lastPointer, 1);
  EXPECT_EQ(j->lastPointer, 2);

  Queue(PointerEvent::Kind::Up, Screen(1050, 150), 2);
  Frame();
  EXPECT_EQ(j->ups, 1);
  EXPECT_EQ(l->ups, 0);  // the other finger still holds its button
  EXPECT_EQ(events->Pressed(1), left);
}

TEST_F(EventSystemTest, ScriptedEventsAddressObjectsByNameAndClickOnce) {
  int clicks = 0;
  ButtonAt("Btn_Continue", 100, 100, &clicks);
  // A script's click arrives as Down, Up and Click on the same object.
  QueueNamed(PointerEvent::Kind::Down, "Btn_Continue");
  QueueNamed(PointerEvent::Kind::Up, "Btn_Continue");
  // The Down and Up pair already makes a click, so this Click must not add a second one: the count
  // is 1, not 2.
  QueueNamed(PointerEvent::Kind::Click, "Btn_Continue");
  Frame();
  EXPECT_EQ(clicks, 1);

  QueueNamed(PointerEvent::Kind::Click, "Btn_Continue");  // a lone Click still clicks
  Frame();
  EXPECT_EQ(clicks, 2);

  // The capture has to exist before the frame that logs the unknown name.
  LogCapture log;
  QueueNamed(PointerEvent::Kind::Click, "Nowhere");
  Frame();
  EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(EventSystemTest, AScriptedPressByNameIsBlockedByWhatLiesOnTopAsARealOne) {
  int clicks = 0;
  ButtonAt("Btn_Continue", 100, 100, &clicks);
  GameObject* cover = Element("Cover", 0, 0, 1280, 720);  // a modal layer over everything
  // A named event carries no position from the test, but the cover still has to stop it, and the
  // explicit Click after it as well.
  QueueNamed(PointerEvent::Kind::Down, "Btn_Continue");
  QueueNamed(PointerEvent::Kind::Up, "Btn_Continue");
  QueueNamed(PointerEvent::Kind::Click, "Btn_Continue");
  Frame();
  EXPECT_EQ(clicks, 0);
  cover->SetActive(false);
  QueueNamed(PointerEvent::Kind::Click, "Btn_Continue");
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AButtonIsTintedUnderTheMouseAndDarkerWhileHeld) {
  int clicks = 0;
  Button* b = ButtonAt("Play", 100, 100, &clicks);
  // Reads the tint the canvas reports for the element at the moment of the call. If Play is not
  // listed, a default Color comes back.
  auto tintOfPlay = [this] {
    for (const UiElement& e : canvas->GetComponent<Canvas>()->Elements())
      if (e.object->name() == "Play") return e.tint;
    return Color{};
  };
  const Color plain = tintOfPlay();
  // Pointer 0 acts as the mouse here: a Move alone highlights the button without pressing it.
  Queue(PointerEvent::Kind::Move, Screen(150, 150), 0);
  Frame();
  EXPECT_TRUE(b->highlighted());
  const Color hover = tintOfPlay();
  EXPECT_LT(hover.r, plain.r);
  Queue(PointerEvent::Kind::Down, Screen(150, 150), 0);
  Frame();
  EXPECT_TRUE(b->pressed());
  EXPECT_LT(tintOfPlay().r, hover.r);
  // The release point is off the button, so this one event ends both the press and the highlight
  // with no Move in between.
  Queue(PointerEvent::Kind::Up, Screen(600, 600), 0);
  Frame();
  EXPECT_FALSE(b->pressed());
  EXPECT_FALSE(b->highlighted()) << "the mouse left it";
  // The tint must return to exactly its first value, so repeated hovering cannot darken the button
  // step by step.
  EXPECT_EQ(tintOfPlay().r, plain.r);
  Queue(PointerEvent::Kind::Down, Screen(150, 150), 1);  // a finger presses without hovering
  Frame();
  EXPECT_FALSE(b->highlighted());
  EXPECT_TRUE(b->pressed());
}

TEST_F(EventSystemTest, InactiveAndDisabledElementsAreNoTargets) {
  int clicks = 0;
  Button* b = ButtonAt("Play", 100, 100, &clicks);
  b->gameObject()->SetActive(false);
  // The first tap meets an inactive object, the second an active object under a disabled canvas.
  // The single check at the end covers both, since either click would raise the count.
  Tap(Screen(150, 150));
  b->gameObject()->SetActive(true);
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  Tap(Screen(150, 150));
  EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, AThrowingListenerIsLoggedAndTheOthersStillRun) {
  int clicks = 0;
  Button* b = ButtonAt("Shop", 100, 100, &clicks);
  b->onClick.AddListener([] { throw std::runtime_error("shop is closed"); });
  b->onClick.AddListener([&clicks] { ++clicks; });
  LogCapture log;
  Tap(Screen(150, 150));
  // ButtonAt's listener and the last one each add 1, while the throwing one stands between them. A
  // dispatch that stopped at the exception would give 1.
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(log.Contains("shop is closed"));
  // Throwing does not unsubscribe a listener: one from ButtonAt and two added here make 3.
  EXPECT_EQ(b->onClick.ListenerCount(), 3);
  b->onClick.RemoveAllListeners();
  Tap(Screen(150, 150));
  EXPECT_EQ(clicks, 2);
}

TEST(RectTransformTest, AnchorsPivotAndSizeLayOutInsideTheParent) {
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, position, size;
    ScreenRect expected;  // window pixels at 1280x720
  };
  // Positions count upwards, expected rectangles from the top. Third row: the right edge is 1280 -
  // 10 = 1270, so x is 1270 - 100 = 1170, and the top is 20 below the screen's top. Fourth row:
  // the anchors span the full width, so the width is 1280 - 40 = 1240 with 20 left at each side,
  // and y is 720 - 10 - 60 = 650.
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
      {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1170, 20, 100, 50}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 60}, {20, 650, 1240, 60}},
  };
  Engine engine;
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<Canvas>();
  GameObject* o = GameObject::Create("Element");
  o->transform()->SetParent(root->transform(), false);
  auto* r = o->AddComponent<RectTransform>();
  // One element serves all rows, so each pass must set all five fields or values from the row
  // before would leak in.
  for (const Case& c : cases) {
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    r->anchoredPosition = c.position;
    r->sizeDelta = c.size;
    ScreenRect got = r->ScreenRectangle();
    EXPECT_FLOAT_EQ(got.x, c.expected.x);
    EXPECT_FLOAT_EQ(got.y, c.expected.y);
    EXPECT_FLOAT_EQ(got.width, c.expected.width);
    EXPECT_FLOAT_EQ(got.height, c.expected.height);
  }
}

}  // namespace
}  // namespace engine
