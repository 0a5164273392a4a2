#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render.h"

namespace engine {
namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kYellow = 0xFFFF00FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0x000000FF;

// Writes a PNG whose columns take the given colours in runs of `run` pixels; 4 pixels tall.
void WritePng(const std::filesystem::path& file, const std::vector<uint32_t>& columns, int run) {
  int width = static_cast<int>(columns.size()) * run;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, 4, 32, SDL_PIXELFORMAT_RGBA8888);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < width; ++x)
      static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = columns[static_cast<size_t>(x / run)];
  ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
  SDL_FreeSurface(s);
}

// An asset root of its own holding a few sprite images and the scene under test, drawn into a
// 1280x720 offscreen window by a camera at the origin showing 10 units (72 pixels per unit).
class SpriteImageTest : public ::testing::Test {
 protected:
  explicit SpriteImageTest(bool desktopWindow = false)
      : root(std::filesystem::temp_directory_path() / ("trapstage-sprites-" + std::to_string(::getpid()))),
        engine(Options(root)) {
    Log::SetStderr(false);
    RegisterRenderComponents();
    std::filesystem::create_directories(root / "sprites");
    std::filesystem::create_directories(root / "scenes");
    WritePng(root / "sprites/halves.png", {kRed, kBlue}, 4);  // left half red, right half blue
    WritePng(root / "sprites/strip.png", {kWhite, kRed, kGreen, kBlue, kYellow}, 4);  // 5 frames
    WritePng(root / "sprites/edged.png", {kGreen, kRed, kRed, kRed}, 4);  // a green left edge
    if (desktopWindow) {
      render = std::make_unique<RenderSystem>(engine, std::make_unique<SdlWindow>());
    } else {
      auto w = std::make_unique<OffscreenWindow>();
      window = w.get();
      render = std::make_unique<RenderSystem>(engine, std::move(w));
    }
  }
  ~SpriteImageTest() override { std::filesystem::remove_all(root); }

  static EngineOptions Options(const std::filesystem::path& root) {
    EngineOptions o;
    o.assetRoots = {root.string()};
    return o;
  }

  // Loads a scene of a camera and one object "Thing" carrying a sprite renderer with `fields`.
  // Each gets a scene name of its own: a scene file is read once per run.
  bool LoadThing(const std::string& fields, const std::string& extraComponents = "") {
    std::string scene = "Look" + std::to_string(++loads);
    std::ofstream(root / "scenes" / (scene + ".json")) << R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Thing", "components": [{"type": "SpriteRenderer", )"
                                             << fields << "}" << extraComponents << "]}]}";
    return engine.LoadSceneNow(scene);
  }
  SpriteRenderer* Thing() { return GameObject::Find("Thing")->GetComponent<SpriteRenderer>(); }
  uint32_t At(int x, int y) const { return window->PixelRGBA(x, y); }
  // The pixel of the last frame as its screenshot holds it, so any window can be read.
  uint32_t ShotAt(int x, int y) {
    std::string file = (root / "shot.png").string();
    EXPECT_TRUE(render->SaveScreenshot(file));
    SDL_Surface* shot = IMG_Load(file.c_str());
    if (!shot) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA8888, 0);
    uint32_t pixel = static_cast<uint32_t*>(rgba->pixels)[y * rgba->pitch / 4 + x];
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    return pixel;
  }
  void Frame() { engine.Frame(0.02f); }

  std::filesystem::path root;
  int loads = 0;
  Engine engine;
  OffscreenWindow* window = nullptr;
  std::unique_ptr<RenderSystem> render;
};

TEST_F(SpriteImageTest, ImageIsReadOnceAndDrawnOverTheSpriteTintedByItsColour) {
  ASSERT_TRUE(LoadThing(R"("sprite": "halves", "size": [4, 2])"));
  std::shared_ptr<const SpriteImage> first = Thing()->sprite().image;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 8);
  Frame();
  EXPECT_EQ(At(640 - 72, 360), kRed);
  EXPECT_EQ(At(640 + 72, 360), kBlue);
  EXPECT_EQ(At(640 + 72 * 3, 360), kBlack);  // beyond the sprite's 2-unit half width

  Thing()->SetColor(Color(1, 1, 1, 0));  // faded out: nothing drawn
  Frame();
  EXPECT_EQ(At(640 - 72, 360), kBlack);
  Thing()->SetColor(Color(0, 1, 1, 1));  // the tint multiplies: red goes black, blue stays
  Frame();
  EXPECT_EQ(At(640 - 72, 360), kBlack);
  EXPECT_EQ(At(640 + 72, 360), kBlue);

  ASSERT_TRUE(LoadThing(R"("sprite": "halves")"));  // the reload reuses the image read before
  EXPECT_EQ(Thing()->sprite().image, first);
}

TEST_F(SpriteImageTest, MissingOrBadImageFailsTheLoadWithOneLineNamingFileAndField) {
  struct Case {
    const char* name;
    const char* fragment;
  };
  std::ofstream(root / "sprites/broken.png") << "not a png";
  const Case cases[] = {
      {"nothing_here", "no image sprites/nothing_here.png"},
      {"broken", "cannot read the image"},
      {"../scenes/Look1", "leaves the asset folders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(LoadThing(std::string(R"("sprite": ")") + c.name + "\""));
    ASSERT_EQ(log.CountLevel(LogLevel::Error), 1);
    std::string line = log.Lines().front();
    EXPECT_NE(line.find("scenes/Look" + std::to_string(loads) + ".json"), std::string::npos) << line;
    EXPECT_NE(line.find("field 'sprite'"), std::string::npos) << line;
    EXPECT_NE(line.find(c.fragment), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

// Pixels are decoded when first drawn: a file whose header is sound but whose data is damaged
// loads, then draws nothing, with one error line naming the file.
TEST_F(SpriteImageTest, DamagedPixelsAreFoundWhenFirstDrawn) {
  std::string bytes;
  {
    std::ifstream in(root / "sprites/halves.png", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 40u);
  std::ofstream(root / "sprites/damaged.png", std::ios::binary) << bytes.substr(0, 33) << "no pixel data here";
  ASSERT_TRUE(LoadThing(R"("sprite": "damaged", "size": [4, 2])"));
  EXPECT_EQ(Thing()->sprite().image->width(), 8);  // from the header
  LogCapture log;
  Frame();
  Frame();
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_NE(log.Lines().front().find("damaged.png"), std::string::npos) << log.Lines().front();
  EXPECT_EQ(At(640 - 72, 360), kBlack);
}

TEST_F(SpriteImageTest, FacingLeftMirrorsTheImageAndAHalfTurnInTheScreenTurnsIt) {
  ASSERT_TRUE(LoadThing(R"("sprite": "halves", "size": [4, 2])"));
  Transform* t = Thing()->transform();
  struct Case {
    Vector3 euler;
    uint32_t left, right;
  };
  const Case cases[] = {{{0, 0, 0}, kRed, kBlue},
                        {{0, -180, 0}, kBlue, kRed},
                        {{0, 180, 0}, kBlue, kRed},
                        {{0, 0, 180}, kBlue, kRed}};  // upside down: left and right trade places too
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.euler.y << " " << c.euler.z);
    t->SetLocalEulerAngles(c.euler);
    Frame();
    EXPECT_EQ(At(640 - 72, 360), c.left);
    EXPECT_EQ(At(640 + 72, 360), c.right);
  }
}

// The desktop window draws images the same way, its mirror included.
class SpriteInWindowTest : public SpriteImageTest {
 protected:
  SpriteInWindowTest() : SpriteImageTest(true) {}
};

TEST_F(SpriteInWindowTest, DrawsTheImageAndItsMirror) {
  ASSERT_TRUE(LoadThing(R"("sprite": "halves", "size": [4, 2])"));
  Frame();
  EXPECT_EQ(ShotAt(640 - 72, 360), kRed);
  EXPECT_EQ(ShotAt(640 + 72, 360), kBlue);
  Thing()->transform()->SetLocalEulerAngles({0, -180, 0});
  Frame();
  EXPECT_EQ(ShotAt(640 - 72, 360), kBlue);
  EXPECT_EQ(ShotAt(640 + 72, 360), kRed);
}

TEST_F(SpriteImageTest, WalkStepsThroughTheCycleAtTheAnimatorsRateAndStandsStillAfter) {
  ASSERT_TRUE(LoadThing(R"("sprite": "strip", "frames": 5, "size": [2, 2])",
                        R"(, {"type": "Animator", "framesPerSecond": 10})"));
  auto* animator = Thing()->gameObject()->GetComponent<Animator>();
  Frame();
  EXPECT_EQ(At(640, 360), kWhite);  // standing

  // 0.02 s frames at 10 frames a second: five frames per walk frame, cycling 1..4.
  animator->SetBool("walk", true);
  const uint32_t cycle[] = {kRed, kGreen, kBlue, kYellow, kRed, kGreen};
  for (int step = 0; step < 6; ++step) {
    for (int f = 0; f < 5; ++f) {
      SCOPED_TRACE(testing::Message() << "walk frame " << step << " sub-frame " << f);
      Frame();
      EXPECT_EQ(animator->WalkFrame(5), 1 + step % 4);
      EXPECT_EQ(At(640, 360), cycle[step]);
    }
  }
  animator->SetBool("walk", false);
  Frame();
  EXPECT_EQ(At(640, 360), kWhite);
  animator->SetBool("walk", true);  // a new walk starts its cycle over
  Frame();
  EXPECT_EQ(At(640, 360), kRed);
}

// Distant scenery follows part of the camera's travel: at 0.5 it drifts by at half the speed of
// the world, at 1 it stays put on the screen.
TEST_F(SpriteImageTest, ParallaxFollowsItsShareOfTheCamerasTravel) {
  struct Case {
    const char* parallax;
    float cameraX, cameraY;
    int expectX, expectY;  // where the sprite's centre lands, in window pixels
  };
  const Case cases[] = {
      {"[0, 0]", 2, 0, 640 - 144, 360},
      {"[0.5, 0]", 2, 0, 640 - 72, 360},
      {"[1, 1]", 2, -1, 640, 360},
      {"[0.5, 1]", 4, 3, 640 - 144, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parallax);
    ASSERT_TRUE(LoadThing(std::string(R"("sprite": "halves", "size": [0.5, 0.5], "parallax": )") + c.parallax));
    GameObject::Find("Main Camera")->transform()->SetPosition({c.cameraX, c.cameraY, -10});
    Frame();
    EXPECT_EQ(At(c.expectX - 9, c.expectY), kRed);   // left half
    EXPECT_EQ(At(c.expectX + 9, c.expectY), kBlue);  // right half
    EXPECT_EQ(At(c.expectX + 27, c.expectY), kBlack);
  }
}

// Tiles keep their size in world units: a sprite that does not hold a whole number of them, or
// whose object is scaled, shows fewer whole tiles and a cut last one, never squashed ones.
TEST_F(SpriteImageTest, TiledSpriteShowsWholeTilesAndCutsTheLast) {
  struct Case {
    const char* fields;
    float scale;  // the object's X scale
    int tiles;    // green left edges: one per tile drawn
    int spacing;  // pixels from one tile's edge to the next (72 per unit)
    int lastGreen;  // width in pixels of the green edge of the last tile
  };
  const Case cases[] = {
      {R"("sprite": "edged", "size": [10, 1], "drawMode": "Tiled", "tileSize": [1, 1])", 1, 10, 72, 18},
      {R"("sprite": "edged", "size": [10.3, 1], "drawMode": "Tiled", "tileSize": [1, 1])", 1, 11, 72, 18},
      {R"("sprite": "edged", "size": [10.1, 1], "drawMode": "Tiled", "tileSize": [1, 1])", 1, 11, 72, 7},
      {R"("sprite": "edged", "size": [12, 1], "drawMode": "Tiled", "tileSize": [2, 1])", 1, 6, 144, 36},
      {R"("sprite": "edged", "size": [0.3, 1], "drawMode": "Tiled", "tileSize": [1, 1])", 1, 1, 0, 18},
      // A floor shrunk to 0.3 of its 10 units: 3 whole tiles, not 10 squashed ones.
      {R"("sprite": "edged", "size": [10, 1], "drawMode": "Tiled", "tileSize": [1, 1])", 0.3f, 3, 72, 18},
      {R"("sprite": "edged", "size": [10, 1], "drawMode": "Tiled", "tileSize": [1, 1])", 0.35f, 4, 72, 18},
      {R"("sprite": "edged", "size": [10, 1])", 1, 1, 0, 180},  // simple: one stretched image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields + std::string(" at scale ") + std::to_string(c.scale));
    ASSERT_TRUE(LoadThing(c.fields));
    Thing()->transform()->SetLocalScale({c.scale, 1, 1});
    Frame();
    std::vector<int> edges;
    for (int x = 1; x < 1280; ++x)
      if (At(x, 360) == kGreen && At(x - 1, 360) != kGreen) edges.push_back(x);
    ASSERT_EQ(static_cast<int>(edges.size()), c.tiles);
    for (size_t i = 1; i < edges.size(); ++i) EXPECT_NEAR(edges[i] - edges[i - 1], c.spacing, 1);
    // Linear filtering blends the green edge into the red beside it: count the pixels that are
    // more green than red.
    auto greenish = [](uint32_t p) { return (p >> 16 & 0xFF) > (p >> 24 & 0xFF); };
    int green = 0;
    while (greenish(At(edges.back() + green, 360))) ++green;
    EXPECT_NEAR(green, c.lastGreen, 1);
  }
  // The bottom row is cut the same way: a 1.5-unit-tall tiled sprite of 1-unit tiles shows one
  // whole row and the top half of the next, 108 pixels in all, not two rows squashed.
  ASSERT_TRUE(LoadThing(R"("sprite": "edged", "size": [1, 1.5], "drawMode": "Tiled", "tileSize": [1, 1])"));
  Frame();
  int tall = 0;
  for (int y = 0; y < 720; ++y) tall += At(640 - 30, y) != kBlack;
  EXPECT_NEAR(tall, 108, 1);
  EXPECT_EQ(SpriteRenderer::TileRun(5, 0).count, 1);  // a zero tile cannot divide anything
}

}  // namespace
}  // namespace engine
