#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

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
  // scenery drawn behind the play (the sky and the hills).
  static std::vector<engine::Color> Backgrounds() {
    std::vector<engine::Color> out{engine::Camera::main()->backgroundColor};
    std::set<uint32_t> seen;
    for (const char* path : {"Main Camera/Sky", "Hills"}) {
      engine::GameObject* layer = At(path);
      EXPECT_NE(layer, nullptr) << path;
      if (!layer) continue;
      const auto& image = layer->GetComponent<engine::SpriteRenderer>()->sprite().image;
      EXPECT_NE(image, nullptr) << path;
      if (!image) continue;
      SDL_Surface* s = image->surface();  // RGBA32
      for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
          const uint8_t* p = row + x * 4;
          if (p[3] == 255 && seen.insert(p[0] << 16 | p[1] << 8 | p[2]).second)
            out.push_back({p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1});
        }
      }
    }
    return out;
  }
};

// Every label over the stage sits on a backing; over the brightest and the darkest of the sky
// it stays at a contrast of 4.5:1 or more.
TEST_F(StageLookTest, LabelsReadAgainstEveryColourOfTheStageBehindThem) {
  Open("Stage1");
  if (!engine::GameObject::Find("WordCounter"))  // the stage-1 counter, wherever a stage places it
    engine::Instantiate(engine::TemplateRef{"word_counter"}, {}, engine::Quaternion::identity());
  struct Case {
    const char* text;
    const char* backing;
  };
  const Case cases[] = {
      {"Canvas/LivesText", "Canvas/LivesBacking"},
      {"StageLabel/StageNumber", "StageLabel/StageBacking"},
      {"Canvas/SentenceBackdrop/Sentence", "Canvas/SentenceBackdrop"},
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
  // Without its backing the lives label would not read: the sky itself is too light.
  double bare = 100;
  for (engine::Color b : backgrounds) bare = std::min(bare, Contrast(At("Canvas/LivesText")->GetComponent<engine::Text>()->color, b));
  EXPECT_LT(bare, 4.5);
}

}  // namespace
}  // namespace game::test
