/*
 * Checks a text field by feeding typed characters and named clicks through the engine's frames.
 * Type() and Click() each fill the backend and run one frame, so their effect can be read at once.
 * The field's own text and the label showing it are checked separately, because they differ while
 * typing.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"

namespace engine {
namespace {

// Typed text and named clicks queued by the test for the next frame.
class Typist : public InputBackend {
 public:
  void Poll(InputSystem& input) override {
    input.AddText(typed);
    typed.clear();
    for (PointerEvent& e : clicks) input.AddPointerEvent(e);
    clicks.clear();
  }
  std::string typed;
  std::vector<PointerEvent> clicks;
};

class InputFieldTest : public ::testing::Test {
 protected:
  InputFieldTest() {
    Log::SetStderr(false);
    RegisterUiComponents();
    auto backend = std::make_unique<Typist>();
    typist = backend.get();
    input = std::make_unique<InputSystem>(engine, std::move(backend));
    events = std::make_unique<EventSystem>(engine);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* o = GameObject::Create("Address");
    o->transform()->SetParent(canvas->transform(), false);
    o->AddComponent<RectTransform>();
    label = o->AddComponent<Text>();
    label->SetText("127.0.0.1");
    field = o->AddComponent<InputField>();
    field->textComponent = label;
    // Runs after textComponent is set, so each test begins with a field that has been through a
    // frame.
    Frame();
  }
  void Frame() { engine.Frame(1.0f / 60); }
  void Type(std::string text) {
    typist->typed = std::move(text);
    Frame();
  }
  void Click() {
    for (auto kind : {PointerEvent::Kind::Down, PointerEvent::Kind::Up, PointerEvent::Kind::Click})
      typist->clicks.push_back({kind, 0, {}, "Address"});
    Frame();
  }

  Engine engine;
  Typist* typist = nullptr;
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<EventSystem> events;
  Text* label = nullptr;
  InputField* field = nullptr;
};

TEST_F(InputFieldTest, StartsWithItsLabelsTextAndTakesTypingOnlyOnceClicked) {
  EXPECT_EQ(field->text(), "127.0.0.1");
  Type("9");
  EXPECT_EQ(field->text(), "127.0.0.1");
  Click();
  EXPECT_TRUE(field->isFocused());
  Type(":7777");
  EXPECT_EQ(field->text(), "127.0.0.1:7777");
  // The caret is part of the label only and never enters the field's text.
  EXPECT_EQ(label->text(), "127.0.0.1:7777|");
}

TEST_F(InputFieldTest, BackspaceRemovesWholeCharactersAndEnterEndsTyping) {
  Click();
  // Nine backspaces empty the nine characters of 127.0.0.1. Four letters of two bytes each follow,
  // and the last backspace must take a whole letter, not one byte.
  Type("\b\b\b\b\b\b\b\b\bسلام\b");
  EXPECT_EQ(field->text(), "سلا");
  // The x comes after Enter in the same batch and must already be ignored.
  Type("\nx");
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "سلا");
  EXPECT_EQ(label->text(), "سلا");
}

TEST_F(InputFieldTest, StopsAtItsCharacterLimit) {
  field->characterLimit = 11;
  Click();
  Type("12345");
  // Nine characters are there already, so a limit of 11 leaves room for 1 and 2, and the rest is
  // dropped.
  EXPECT_EQ(field->text(), "127.0.0.112");
}

}  // namespace
}  // namespace engine
