#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/ui/text_shaper.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

// Relative luminance and contrast ratio of sRGB colours, as accessibility guidelines define them.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(engine::Color c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }
double Contrast(engine::Color a, engine::Color b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
engine::Color Over(engine::Color top, engine::Color under) {
  auto mix = [&](float t, float u) { return t * top.a + u * (1 - top.a); };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 1};
}

class StageLookTest : public LevelTest {
 protected:
  static engine::GameObject* At(const std::string& path) {
    auto slash = path.find('/');
    engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
  }

  // What shows behind the labels: the camera's clear colour and every opaque colour of the
  // scenery drawn behind the play (the world's sky and backdrop).
  static std::vector<engine::Color> Backgrounds() {
    std::vector<engine::Color> out{engine::Camera::main()->backgroundColor};
    std::set<uint32_t> seen;
    for (const char* path : {"Main Camera/Sky", "Backdrop"}) {
      engine::GameObject* layer = At(path);
      EXPECT_NE(layer, nullptr) << path;
      if (!layer) continue;
      const auto& image = layer->GetComponent<engine::SpriteRenderer>()->sprite().image;
      EXPECT_NE(image, nullptr) << path;
      if (!image) continue;
      SDL_Surface* s = image->DecodePixels();  // RGBA32
      EXPECT_NE(s, nullptr) << path;
      if (!s) continue;
      for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
          const uint8_t* p = row + x * 4;
          if (p[3] == 255 && seen.insert(p[0] << 16 | p[1] << 8 | p[2]).second)
            out.push_back({p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1});
        }
      }
      SDL_FreeSurface(s);
    }
    return out;
  }
};

// Every label over the stage sits on a backing; over the brightest and the darkest of each
// world's sky it stays at a contrast of 4.5:1 or more.
class StageLabelContrastTest : public StageLookTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StageLabelContrastTest, LabelsReadAgainstEveryColourOfTheStageBehindThem) {
  Open(GetParam());
  if (!engine::GameObject::Find("WordCounter"))  // the stage-1 counter, wherever a stage places it
    engine::Instantiate(engine::TemplateRef{"word_counter"}, {}, engine::Quaternion::identity());
  struct Case {
    const char* text;
    const char* backing;
  };
  const Case cases[] = {
      {"Canvas/LivesText", "Canvas/LivesBacking"},
      {"StageLabel/StageNumber", "StageLabel/StageBacking"},
      {"GoalLine/SentenceBackdrop/Sentence", "GoalLine/SentenceBackdrop"},
      {"Canvas/Left/Label", "Canvas/Left"},
      {"Canvas/Right/Label", "Canvas/Right"},
      {"Canvas/Jump/Label", "Canvas/Jump"},
      {"Canvas/MenuButton/Label", "Canvas/MenuButton"},
      {"WordCounter/Number", "WordCounter/Backing"},
  };
  std::vector<engine::Color> backgrounds = Backgrounds();
  ASSERT_GT(backgrounds.size(), 10u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    engine::GameObject* text = At(c.text);
    engine::GameObject* backing = At(c.backing);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(backing, nullptr);
    engine::Color ink = text->GetComponent<engine::Text>()->color;
    engine::Color panel = backing->GetComponent<engine::Image>()->color;
    double worst = 100;
    for (engine::Color b : backgrounds) worst = std::min(worst, Contrast(ink, Over(panel, b)));
    EXPECT_GE(worst, 4.5);
  }
  if (std::string(GetParam()) != "Stage1") return;
  // Without its backing the lives label would not read: the meadow's sky itself is too light.
  double bare = 100;
  for (engine::Color b : backgrounds) bare = std::min(bare, Contrast(At("Canvas/LivesText")->GetComponent<engine::Text>()->color, b));
  EXPECT_LT(bare, 4.5);
}

// The first stage of each world.
INSTANTIATE_TEST_SUITE_P(Worlds, StageLabelContrastTest,
                         ::testing::Values("Stage1", "Stage16", "Stage31", "Stage46", "Stage61"),
                         [](const auto& info) { return std::string(info.param); });

// Every button's label, on its button, live and greyed (not interactable), reaches 4.5:1, over
// whatever shows through a button that is not opaque.
TEST_F(StageLookTest, ButtonLabelsReadOnTheirButtonsInEveryState) {
  for (const char* scene : {"MainMenu", "Stage1"}) {
    Open(scene);
    int buttons = 0;
    for (engine::GameObject* o : engine::Engine::Current().Objects()) {
      const auto* image = o->GetComponent<engine::Image>();
      if (!o->GetComponent<engine::Button>() || !image) continue;
      ++buttons;
      const auto* text = o->GetComponentInChildren<engine::Text>(true);
      if (!text) continue;
      for (bool greyed : {false, true})
        for (engine::Color behind : {engine::Color(0, 0, 0), engine::Color(1, 1, 1)}) {
          engine::Color ink = engine::Canvas::Shown(text->color, greyed);
          engine::Color fill = Over(engine::Canvas::Shown(image->color, greyed), behind);
          EXPECT_GE(Contrast(Over(ink, fill), fill), 4.5)
              << scene << ": " << o->name() << (greyed ? ", greyed" : "") << ", over " << behind.r;
        }
    }
    EXPECT_GE(buttons, 3) << scene;
  }
}

struct WindowSize {
  int width, height;
};

class GoalScreenTest : public StageLookTest, public ::testing::WithParamInterface<WindowSize> {
 protected:
  static engine::ScreenRect RectOf(const std::string& path) {
    engine::GameObject* o = At(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<engine::RectTransform>()->ScreenRectangle() : engine::ScreenRect{};
  }
  static bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
};

// At the goal the closing line and the rating dialog both show: the line in a band under the labels
// at the top, the dialog's card below it, whatever the window's size (800x450 is the smallest).
TEST_P(GoalScreenTest, TheClosingLineStaysClearOfTheRatingDialogAndTheTopLabels) {
  const WindowSize size = GetParam();
  engine::RenderSystem render(h.Engine(), std::make_unique<engine::OffscreenWindow>(size.width, size.height));
  Open("Stage73");  // the longest line
  engine::Instantiate(engine::TemplateRef{"word_counter"}, {}, engine::Quaternion::identity());  // stage 1's
  Touch("Goal");
  h.Step();  // the phone's UI thread builds the dialog
  engine::ScreenRect line = RectOf("GoalLine/SentenceBackdrop");
  engine::ScreenRect card = RectOf("PhoneCanvas/PhoneDialog/PhoneDialogCard");
  const engine::ScreenRect window{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
  for (const engine::ScreenRect& r : {line, card}) {
    EXPECT_GE(r.x, window.x);
    EXPECT_GE(r.y, window.y);
    EXPECT_LE(r.x + r.width, window.width);
    EXPECT_LE(r.y + r.height, window.height);
  }
  EXPECT_FALSE(Overlap(line, card));
  for (const char* label : {"Canvas/LivesBacking", "StageLabel/StageBacking", "Canvas/MenuButton", "WordCounter/Backing"})
    EXPECT_FALSE(Overlap(line, RectOf(label))) << label;

  // The whole line, wrapped as it is drawn, fits inside its band.
  const auto* text = At("GoalLine/SentenceBackdrop/Sentence")->GetComponent<engine::Text>();
  engine::ScreenRect box = RectOf("GoalLine/SentenceBackdrop/Sentence");
  float scale = engine::CanvasSpace::Window().scale;
  SDL_Surface* drawn = engine::TextShaper::Instance().Render(
      text->text(), static_cast<int>(std::lround(text->fontSize * scale)), static_cast<int>(box.width), text->alignment);
  ASSERT_NE(drawn, nullptr);
  EXPECT_LE(drawn->w, box.width);
  EXPECT_LE(drawn->h, line.height);
  SDL_FreeSurface(drawn);
}

INSTANTIATE_TEST_SUITE_P(Windows, GoalScreenTest,
                         ::testing::Values(WindowSize{800, 450}, WindowSize{1280, 720}, WindowSize{1024, 768},
                                           WindowSize{2560, 1080}, WindowSize{900, 1400}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace game::test
