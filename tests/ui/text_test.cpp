#include <SDL.h>
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// Labels drawn into an offscreen window with no camera (black background).
class TextRenderTest : public ::testing::Test {
 protected:
  TextRenderTest() {
    Log::SetStderr(false);
    RegisterUiComponents();
    auto w = std::make_unique<OffscreenWindow>();
    window = w.get();
    render = std::make_unique<RenderSystem>(engine, std::move(w));
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // A label filling a 1000x200 band in the middle of the screen.
  Text* Label(const std::string& text, TextAlignment alignment) {
    GameObject* o = GameObject::Create("Label");
    o->transform()->SetParent(canvas->transform(), false);
    auto* r = o->AddComponent<RectTransform>();
    r->sizeDelta = {1000, 200};
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = 60;
    t->alignment = alignment;
    return t;
  }

  bool Ink(int x, int y) const { return (window->PixelRGBA(x, y) >> 8) != 0; }
  // Column runs with ink in the label's band, left to right, as [first, last] pairs.
  std::vector<std::pair<int, int>> InkRuns() const {
    std::vector<std::pair<int, int>> runs;
    for (int x = 140; x < 1140; ++x) {
      bool any = false;
      for (int y = 260; y < 460 && !any; ++y) any = Ink(x, y);
      if (any && (runs.empty() || runs.back().second != x - 1)) runs.push_back({x, x});
      else if (any) runs.back().second = x;
    }
    return runs;
  }
  void Frame() { engine.Frame(1.0f / 60); }

  Engine engine;
  OffscreenWindow* window = nullptr;
  std::unique_ptr<RenderSystem> render;
  GameObject* canvas = nullptr;
};

TEST_F(TextRenderTest, PersianRunsRightToLeftWithItsFirstLetterAtTheRight) {
  // Logically: a lone alef, a space, then a long joined word. Right to left, the alef is the
  // narrow mark at the right end and the word lies to its left.
  Label("ا بببببببب", TextAlignment::Center);
  Frame();
  auto runs = InkRuns();
  ASSERT_GE(runs.size(), 2u) << "the label drew no separate words";
  auto width = [](std::pair<int, int> r) { return r.second - r.first + 1; };
  EXPECT_LT(width(runs.back()), 20) << "the rightmost mark should be the alef";
  EXPECT_GT(width(runs.front()), 3 * width(runs.back()));
}

TEST_F(TextRenderTest, JoinedPersianLettersFormOneConnectedWord) {
  // Shaped, the initial, medial and final forms of beh join along the baseline.
  Label("بببببب", TextAlignment::Center);
  Frame();
  EXPECT_EQ(InkRuns().size(), 1u);
}

TEST_F(TextRenderTest, AlignmentPlacesTheInkAndChangedTextIsRedrawn) {
  Text* t = Label("Lives: 50", TextAlignment::Left);
  Frame();
  auto left = InkRuns();
  ASSERT_FALSE(left.empty());
  EXPECT_LT(left.front().first, 160);
  EXPECT_EQ(t->text(), "Lives: 50");

  t->alignment = TextAlignment::Right;
  Frame();
  auto right = InkRuns();
  ASSERT_FALSE(right.empty());
  EXPECT_GT(right.back().second, 1120);

  t->SetText("Lives: 5000000");
  EXPECT_EQ(t->text(), "Lives: 5000000");
  Frame();
  auto longer = InkRuns();
  EXPECT_LT(longer.front().first, right.front().first - 50);

  t->SetText("");
  Frame();
  EXPECT_TRUE(InkRuns().empty());
}

TEST_F(TextRenderTest, ANonInteractableButtonIsDrawnGreyed) {
  GameObject* o = GameObject::Create("Btn_FreeLives");
  o->transform()->SetParent(canvas->transform(), false);
  o->AddComponent<RectTransform>()->sizeDelta = {200, 100};
  o->AddComponent<Image>()->color = Color(0, 1, 0);
  auto* button = o->AddComponent<Button>();
  Frame();
  uint32_t live = window->PixelRGBA(640, 360);
  button->SetInteractable(false);
  Frame();
  uint32_t greyed = window->PixelRGBA(640, 360);
  EXPECT_EQ(live, 0x00FF00FFu);
  EXPECT_NE(greyed, live);
  uint32_t r = greyed >> 24, g = (greyed >> 16) & 0xFF, b = (greyed >> 8) & 0xFF;
  EXPECT_EQ(r, g);  // grey
  EXPECT_EQ(g, b);
  EXPECT_GT(g, 0u);
}

// Visual order of the segments, each as UTF-8 with its logical start.
std::vector<std::pair<std::string, size_t>> Visual(const std::string& text) {
  std::vector<std::pair<std::string, size_t>> out;
  auto segments = VisualSegments(DecodeUtf8(text), [](char32_t c) { return c == U' '; });
  for (const TextSegment& s : segments) out.push_back({EncodeUtf8(s.text), s.firstIndex});
  return out;
}

TEST_F(TextRenderTest, WorldTextSitsOnItsObjectAndFadesWithItsSprite) {
  GameObject* camera = GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform()->SetPosition({0, 0, -10});
  camera->AddComponent<Camera>()->backgroundColor = Color(0, 0, 0, 1);  // 72 pixels a unit
  GameObject* sign = GameObject::Create("Sign");
  sign->transform()->SetPosition({3, 0, 0});  // 216 pixels right of the middle
  auto* plank = sign->AddComponent<SpriteRenderer>();
  plank->SetColor(Color(0, 0, 0, 1));  // black on black: only the word shows
  plank->size = {3, 1};
  auto* word = sign->AddComponent<TextMesh>();
  word->text = "WORD";
  word->characterSize = 0.5f;
  word->color = Color::white();
  word->sortingOrder = 1;
  auto inkAround = [&](int cx) {
    int n = 0;
    for (int x = cx - 100; x < cx + 100; ++x)
      for (int y = 330; y < 390; ++y) n += Ink(x, y);
    return n;
  };
  Frame();
  EXPECT_GT(inkAround(856), 100);
  EXPECT_EQ(inkAround(640 - 216), 0);
  plank->SetColor(Color(0, 0, 0, 0));  // the sign faded out
  Frame();
  EXPECT_EQ(inkAround(856), 0);
}

// Wrapped text: lines as tall as their own font's lines, and balanced, so a wrap does not leave
// one word alone on the last line.
TEST_F(TextRenderTest, WrappedLinesAreBalancedAndSpacedByTheirOwnFont) {
  TextShaper& shaper = TextShaper::Instance();
  const std::string text = "No lives left. Watch an advertisement for 50 lives.";
  const int size = 28;
  int full = shaper.MeasureLine(DecodeUtf8(text), size);
  SDL_Surface* one = shaper.Render("Watch", size, 0, TextAlignment::Center);
  SDL_Surface* persian = shaper.Render("حمایت", size, 0, TextAlignment::Center);
  SDL_Surface* wrapped = shaper.Render(text, size, full * 9 / 10, TextAlignment::Center);
  ASSERT_TRUE(one && persian && wrapped);
  EXPECT_LE(one->h, size * 13 / 10) << "a Latin line is spaced by the Latin font";
  EXPECT_LT(one->h, persian->h);
  EXPECT_EQ(wrapped->h, 2 * one->h);
  EXPECT_LE(wrapped->w, full * 6 / 10) << "two lines of about half the text each";
  for (SDL_Surface* s : {one, persian, wrapped}) SDL_FreeSurface(s);
}

TEST(TextLayoutTest, MixedTextSplitsIntoRunsInVisualOrder) {
  using V = std::vector<std::pair<std::string, size_t>>;
  struct Case {
    const char* text;
    V visual;
  };
  const Case cases[] = {
      {"Lives: 50", {{"Lives: 50", 0}}},
      // Persian then Latin digits: the digits keep their order and sit at the left.
      {"سلام 123", {{"123", 5}, {"سلام ", 0}}},
      // A full stop at the end of a Persian sentence shows at its left end.
      {"حمایت شما.", {{".", 9}, {"حمایت شما", 0}}},
      // Latin text with a Persian word inside: the word is its own right-to-left run.
      {"Go سلام now", {{"Go ", 0}, {"سلام", 3}, {" now", 7}}},
      // Brackets inside right-to-left text are mirrored.
      {"سلام (", {{")", 5}, {"سلام ", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Visual(c.text), c.visual);
  }
}

TEST(TextLayoutTest, Utf8RoundTripsAndBrokenBytesBecomeReplacements) {
  std::string text = "بعداً Lives: ✓";
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
  std::u32string broken = DecodeUtf8(std::string("a\xC3") + "b\xFF");
  EXPECT_EQ(broken, std::u32string(U"a\uFFFDb\uFFFD"));
}

}  // namespace
}  // namespace engine
