/*
 * Runs whole engine frames and reads single pixels back to check what was drawn. A test builds
 * objects, sets their components, calls Frame and then looks with At; nothing changes on the
 * window until a frame is drawn. With the fixture's camera, world point (x, y) lands on pixel (640
 * + 72x, 360 - 72y), because screen y grows downwards, and the expected positions below follow
 * from that. The last test opens a desktop window instead and needs no engine.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/render.h"

namespace engine {
namespace {

// Packed as 0xRRGGBBAA, the form PixelRGBA returns: red is in the top byte and alpha in the
// lowest.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kBlack = 0x000000FF;

// One engine drawing into a 1280x720 offscreen window, with a camera at the origin showing
// 10 world units vertically (72 pixels per unit) over a black background.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    Log::SetStderr(false);
    RegisterRenderComponents();
    auto w = std::make_unique<OffscreenWindow>();
    // Taken before the move leaves w null. Ownership passes to render, so this pointer is only
    // good while render lives.
    window = w.get();
    render = std::make_unique<RenderSystem>(engine, std::move(w));
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform()->SetPosition({0, 0, -10});
    camera = camObject->AddComponent<Camera>();
    camera->backgroundColor = Color(0, 0, 0, 1);
  }

  // The size is left at its default, which the tests rely on being one unit, or 72 pixels, a side.
  SpriteRenderer* Square(const char* name, Vector3 at, Color color, int order = 0) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(at);
    auto* s = o->AddComponent<SpriteRenderer>();
    s->SetColor(color);
    s->sortingOrder = order;
    return s;
  }

  // The casts drop the fraction, so tests sample well away from edges.
  uint32_t At(float x, float y) const { return window->PixelRGBA(static_cast<int>(x), static_cast<int>(y)); }
  void Frame() { engine.Frame(1.0f / 60); }

  // Declared before render so that it is destroyed after it; render is built on this engine.
  Engine engine;
  OffscreenWindow* window = nullptr;
  std::unique_ptr<RenderSystem> render;
  Camera* camera = nullptr;
};

TEST_F(RenderTest, SpriteLandsWhereTheCameraProjectsIt) {
  struct Case {
    Vector3 cameraAt;
    float size;
    Vector3 spriteAt;
  };
  const Case cases[] = {
      {{0, 0, -10}, 5, {2, 1, 0}},
      {{2, 1, -10}, 5, {2, 1, 0}},
      {{0, 0, -10}, 4, {-3, -2, 0}},
      {{-1, 3, -20}, 2, {0, 3.5f, 0}},
  };
  SpriteRenderer* sprite = Square("Box", {}, Color::red());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " sprite " << c.spriteAt.x << "," << c.spriteAt.y);
    camera->transform()->SetPosition(c.cameraAt);
    camera->SetOrthographicSize(c.size);
    sprite->transform()->SetPosition(c.spriteAt);
    Frame();
    // The orthographic size is half the visible height. In the last case size 2 gives 720 / 4 =
    // 180 pixels per unit, so a sprite one unit right of the camera and half a unit above it is
    // centred at (820, 270). The camera's distance in z plays no part.
    float ppu = 720 / (2 * c.size);
    float cx = 640 + (c.spriteAt.x - c.cameraAt.x) * ppu, cy = 360 - (c.spriteAt.y - c.cameraAt.y) * ppu;
    Vector3 projected = camera->WorldToScreen(c.spriteAt);
    EXPECT_NEAR(projected.x, cx, 0.01f);
    EXPECT_NEAR(projected.y, cy, 0.01f);
    EXPECT_EQ(At(cx, cy), kRed);
    EXPECT_EQ(At(cx + ppu * 0.4f, cy - ppu * 0.4f), kRed);  // inside a corner
    EXPECT_EQ(At(cx + ppu * 0.6f, cy), kBlack);             // just outside the right edge
    EXPECT_EQ(At(cx, cy + ppu * 0.6f), kBlack);
  }
}

TEST_F(RenderTest, SortingOrderThenCreationOrderDecidesWhatIsOnTop) {
  // Creation order and sorting order disagree here, so the result shows which of the two counts
  // first.
  Square("Low", {0, 0, 0}, Color(0, 0, 1), 1);
  Square("High", {0, 0, 0}, Color::red(), 0);
  Frame();
  EXPECT_EQ(At(640, 360), kBlue);  // higher order wins although created first

  Square("Later", {0, 0, 0}, Color(0, 1, 0), 1);
  Frame();
  EXPECT_EQ(At(640, 360), kGreen);  // same order: the later object on top
}

TEST_F(RenderTest, HiddenRenderersAndInactiveObjectsDrawNothing) {
  SpriteRenderer* s = Square("Box", {}, Color::red());
  s->SetEnabled(false);
  Frame();
  EXPECT_EQ(At(640, 360), kBlack);
  s->SetEnabled(true);
  s->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(At(640, 360), kBlack);
  // Drawing again once both switches are back on shows that the black pixels came from the
  // switches and not from a lost sprite.
  s->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(At(640, 360), kRed);
}

TEST_F(RenderTest, MaterialColourMultipliesAndAlphaBlends) {
  SpriteRenderer* s = Square("Box", {}, Color(1, 1, 0));
  // Multiplied channel by channel: (1, 1, 0) times (0, 1, 1) leaves (0, 1, 0).
  s->SetMaterialColor(Color(0, 1, 1));
  Frame();
  EXPECT_EQ(At(640, 360), kGreen);

  s->SetMaterialColor(Color::white());
  s->SetColor(Color(1, 0, 0, 0));  // a faded-out sign
  Frame();
  EXPECT_EQ(At(640, 360), kBlack);

  s->SetColor(Color(1, 1, 1, 0.5f));
  Frame();
  // Half of white over the black background is about 128 in each channel; the tolerance allows for
  // rounding in the blend.
  uint32_t half = At(640, 360);
  EXPECT_NEAR(static_cast<int>(half >> 24), 128, 2);

  // Half white over an opaque red drawn just before it in the same frame: pink, not white.
  Square("Under", {}, Color::red(), -1);
  Frame();
  // Red is half of 255 from the white plus half of 255 from below, so it stays full, while green
  // gets only the white's half. The order of -1 puts the red square underneath although it was
  // created last.
  uint32_t pink = At(640, 360);
  EXPECT_NEAR(static_cast<int>(pink >> 24), 255, 3);
  EXPECT_NEAR(static_cast<int>((pink >> 16) & 0xFF), 128, 2);
}

TEST_F(RenderTest, ShapesFollowTheWholeTransform) {
  // A spike: wide at its base, pointed at the top.
  SpriteRenderer* spike = Square("Spike", {}, Color::red());
  spike->shape = SpriteShape::Triangle;
  // The triangle spans 144 pixels each way, with its point at y 288 and its base at y 432. At y
  // 420 it is still about 66 pixels wide on either side of the centre, so 60 is inside; at y 300
  // it is only 6, so 60 is outside.
  spike->size = {2, 2};
  Frame();
  EXPECT_EQ(At(640 - 60, 360 + 60), kRed);  // near the base corners
  EXPECT_EQ(At(640 + 60, 360 + 60), kRed);
  EXPECT_EQ(At(640 - 60, 360 - 60), kBlack);  // beside the point
  EXPECT_EQ(At(640, 360 - 60), kRed);

  // Turned a quarter about Z, a flat bar stands upright.
  spike->shape = SpriteShape::Rectangle;
  // The bar is 144 by about 14 pixels. Once upright it reaches 72 above the centre but only 7 to
  // the side, so the two samples at 60 tell the directions apart.
  spike->size = {2, 0.2f};
  spike->transform()->SetEulerAngles({0, 0, 90});
  Frame();
  EXPECT_EQ(At(640, 360 - 60), kRed);
  EXPECT_EQ(At(640 + 60, 360), kBlack);

  // A half turn about Y mirrors a child that sits to the right of its parent.
  spike->transform()->SetEulerAngles({0, 0, 0});
  spike->size = {1, 1};
  GameObject* parent = GameObject::Create("Facing");
  spike->transform()->SetParent(parent->transform(), false);
  spike->transform()->SetLocalPosition({2, 0, 0});
  // The child's local x of 2 becomes world x -2, 144 pixels left of centre. The sprite now shows
  // its back to the camera and must still be drawn.
  parent->transform()->SetEulerAngles({0, 180, 0});
  Frame();
  EXPECT_EQ(At(640 - 144, 360), kRed);
  EXPECT_EQ(At(640 + 144, 360), kBlack);
}

TEST_F(RenderTest, LineRendererDrawsAThickPolyline) {
  GameObject* o = GameObject::Create("Rope");
  auto* line = o->AddComponent<LineRenderer>();
  // The count must be set before the positions, since SetPosition throws for an index at or past
  // it.
  line->SetPositionCount(3);
  // The first leg runs from pixel x 352 to 640 at y 360, and the second climbs from there to y
  // 144.
  line->SetPosition(0, {-4, 0, 0});
  line->SetPosition(1, {0, 0, 0});
  line->SetPosition(2, {0, 3, 0});
  line->startWidth = line->endWidth = 0.5f;
  line->startColor = line->endColor = Color(0, 1, 0);
  Frame();
  EXPECT_EQ(At(640 - 144, 360), kGreen);       // on the first leg
  EXPECT_EQ(At(640 - 144, 360 + 30), kBlack);  // beyond its half width of 18 px
  EXPECT_EQ(At(640, 360 - 144), kGreen);       // on the second leg
  EXPECT_EQ(At(640 + 144, 360 - 144), kBlack);
  // Three positions make 0 to 2 the valid indexes.
  EXPECT_THROW(line->SetPosition(3, {}), std::out_of_range);

  line->SetPositionCount(1);
  Frame();
  EXPECT_EQ(At(640 - 144, 360), kBlack);  // a single point draws nothing
}

TEST_F(RenderTest, LineDipsBelowItsFloorAreDrawnLyingOnIt) {
  GameObject* o = GameObject::Create("Rope");
  auto* line = o->AddComponent<LineRenderer>();
  line->SetPositionCount(3);
  line->SetPosition(0, {-4, 2, 0});
  line->SetPosition(1, {0, -3, 0});
  line->SetPosition(2, {4, 2, 0});
  line->startWidth = line->endWidth = 0.5f;
  line->startColor = line->endColor = Color(0, 1, 0);
  // The middle point at y -3 would be at pixel y 576. With the floor at 0 the line's centre is
  // held half a width above it, 0.25 units or 18 pixels, so that its lower edge touches y 360.
  line->floorY = 0;
  Frame();
  EXPECT_EQ(At(640, 360 - 18), kGreen) << "the bottom of the V lies on the floor, its lower edge on it";
  // A line whose centre was held on the floor itself would still cover this pixel, so this tells
  // the two apart.
  EXPECT_EQ(At(640, 360 + 6), kBlack);
  EXPECT_EQ(At(640, 360 + 3 * 72), kBlack) << "nothing below the floor";
  EXPECT_EQ(line->GetPosition(1).y, -3) << "the positions stay as set";

  // With no floor the V reaches pixel y 576 again, and the sample 9 pixels above that lies within
  // the line.
  line->floorY.reset();
  Frame();
  EXPECT_EQ(At(640, 360 + 3 * 72 - 9), kGreen);
}

TEST_F(RenderTest, WalkingBobsTheSpritesOfTheObject) {
  SpriteRenderer* s = Square("Player", {}, Color::red());
  auto* animator = s->gameObject()->AddComponent<Animator>();
  EXPECT_FALSE(animator->GetBool("walk"));
  // An animator that is not walking gives no offset, whatever the time.
  for (double t : {0.0, 0.1, 0.2, 0.3}) EXPECT_EQ(animator->StrideOffset(1, t), 0);
  animator->SetBool("walk", true);
  float highest = 0;
  // The offset changes over the stride, so the highest of several moments is taken and no single
  // one has to be the peak.
  for (double t : {0.05, 0.1, 0.15, 0.2, 0.25}) highest = std::max(highest, animator->StrideOffset(1, t));
  EXPECT_GT(highest, 0.02f);

  // Drawn: after some frames of walking the sprite's bottom edge has lifted above its rest line.
  bool lifted = false;
  for (int i = 0; i < 20 && !lifted; ++i) {
    Frame();
    // At rest the bottom edge is at y 396. This pixel lies just inside it, so it turns black once
    // the sprite has risen by about two pixels. Twenty frames give the stride a third of a second
    // to do so.
    lifted = At(640, 360 + 34) == kBlack;
  }
  EXPECT_TRUE(lifted);
}

TEST_F(RenderTest, AnimatorKeepsEachParameterByItsWholeNameAndDumpsThoseSet) {
  auto* animator = GameObject::Create("Walker")->AddComponent<Animator>();
  // Starts as a null value, for which contains is false; an animator with nothing set must not add
  // the key.
  nlohmann::json untouched;
  animator->DumpState(untouched);
  EXPECT_FALSE(untouched.contains("parameters"));

  animator->SetBool("walk", true);
  // Set once through a std::string and later through a literal: both must reach the same
  // parameter, and the later value wins.
  animator->SetBool(std::string("jump"), true);
  animator->SetBool("walking", false);
  animator->SetBool("jump", false);
  struct Row {
    const char* name;
    bool value;
  };
  // "wal" and "walking" share a beginning with "walk", so a lookup by prefix would fail here.
  // Names that were never set read as false, and reading them must not add them: the dump below
  // holds just three, including those set to false.
  for (Row r : {Row{"walk", true}, {"jump", false}, {"walking", false}, {"wal", false}, {"never", false}})
    EXPECT_EQ(animator->GetBool(r.name), r.value) << r.name;

  nlohmann::json dump;
  animator->DumpState(dump);
  EXPECT_EQ(dump["parameters"], (nlohmann::json{{"jump", false}, {"walk", true}, {"walking", false}}));
}

TEST_F(RenderTest, ScreenshotHoldsTheLastFrameAsPng) {
  Square("Box", {2, 1, 0}, Color::red());
  Frame();
  auto path = std::filesystem::temp_directory_path() / ("trapstage-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(render->SaveScreenshot(path.string()));
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  ASSERT_NE(loaded, nullptr);
  // Converted so that each 32-bit value is packed like the colour constants, whatever layout the
  // loader chose.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 1280);
  EXPECT_EQ(rgba->h, 720);
  // The pitch is in bytes, so it is divided by 4 to step in whole pixels.
  auto pixel = [&](int x, int y) { return static_cast<uint32_t*>(rgba->pixels)[y * rgba->pitch / 4 + x]; };
  EXPECT_EQ(pixel(784, 288), kRed);
  EXPECT_EQ(pixel(10, 10), kBlack);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
  std::filesystem::remove(path);

  // A path that cannot be written is reported by the return value.
  EXPECT_FALSE(render->SaveScreenshot("/nonexistent-dir/shot.png"));
}

TEST_F(RenderTest, ScreenshotScheduleDrawsOnlyTheFrameItSaves) {
  auto w = std::make_unique<OffscreenWindow>();
  OffscreenWindow* offscreen = w.get();
  // Attached to the same engine as the fixture's renderer, so each Frame call reaches both and
  // their counts can be compared.
  RenderSystem onDemand(engine, std::move(w), DrawSchedule::ForScreenshots);
  SpriteRenderer* box = Square("Box", {2, 1, 0}, Color::red());
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(onDemand.FramesDrawn(), 0);
  EXPECT_EQ(render->FramesDrawn(), 5);  // the fixture's window draws every frame

  auto path = std::filesystem::temp_directory_path() / ("trapstage-ondemand-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(onDemand.SaveScreenshot(path.string()));
  EXPECT_EQ(onDemand.FramesDrawn(), 1);
  EXPECT_EQ(offscreen->PixelRGBA(784, 288), kRed);
  ASSERT_TRUE(onDemand.SaveScreenshot(path.string()));  // same frame: not drawn again
  EXPECT_EQ(onDemand.FramesDrawn(), 1);

  // A later screenshot shows the world as it is then.
  box->transform()->SetPosition({-2, 1, 0});
  // The move alone would not show: a second save within one frame reuses the drawing, so a new
  // frame has to pass first.
  Frame();
  ASSERT_TRUE(onDemand.SaveScreenshot(path.string()));
  EXPECT_EQ(onDemand.FramesDrawn(), 2);
  EXPECT_EQ(offscreen->PixelRGBA(784, 288), kBlack);
  // World x -2 is pixel 640 - 144 = 496, and the old place at 784 must be empty.
  EXPECT_EQ(offscreen->PixelRGBA(496, 288), kRed);
  std::filesystem::remove(path);
}

TEST_F(RenderTest, MainCameraPrefersTheTaggedOneAndScreenReportsTheWindow) {
  GameObject* other = GameObject::Create("Other");
  Camera* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), camera);
  // Takes the tagged camera out through its object, then the other through its component, so both
  // ways of switching off are seen to count. With none left, main gives null.
  camera->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);

  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The window cannot shrink below the size where the smallest label is still readable, and
// that size is landscape.
TEST(SdlWindowTest, HasALandscapeMinimumSize) {
  SdlWindow window;
  // Start at zero so that sizes SDL did not fill in fail the checks.
  int w = 0, h = 0;
  SDL_GetWindowMinimumSize(window.Handle(), &w, &h);
  EXPECT_EQ(w, SdlWindow::kMinWidth);
  EXPECT_EQ(h, SdlWindow::kMinHeight);
  EXPECT_GT(w, h);
  // The division is in whole numbers, so this holds from a height of 450 up: 24 * 450 / 720 is 15,
  // while 449 gives 14.
  EXPECT_GE(24 * h / 720, 15);  // the smallest label (24 reference pixels) at that height
}

}  // namespace
}  // namespace engine
