#pragma once
// Drawing the world: cameras, sprite and line renderers, animator flags, the screen, and the
// system that draws every frame into a window (a real SDL window or an offscreen surface).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine_system.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"
#include "engine/render/sprite_image.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

class Engine;
class Painter;
struct LiveLists;

/// A member's place in one of the render module's lists of live members (cameras, renderers,
/// overlays), which the renderer walks instead of every component of every object.
struct LiveSlot {
  size_t index = 0;
  /// Order of construction among all members, for ties in drawing order.
  uint64_t sequence = 0;
};

/// What a camera shows, in window pixels: origin at the top-left corner, y growing downwards.
struct CameraView {
  Vector2 center;              // world point at the middle of the window
  float pixelsPerUnit = 72;    // window height / (2 * orthographic size)
  int width = 1280;
  int height = 720;
  Vector2 ToScreen(Vector2 world) const {
    return {width * 0.5f + (world.x - center.x) * pixelsPerUnit, height * 0.5f - (world.y - center.y) * pixelsPerUnit};
  }
};

/// A corner of a filled triangle, in window pixels.
struct PaintVertex {
  Vector2 position;
  Color color;
};

/// Orthographic 2D camera; it looks at the XY plane from its transform's position.
class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;
  /// Half the height of the view in world units (default 5).
  float orthographicSize() const { return size; }
  void SetOrthographicSize(float value) { size = value; }
  /// Fills the window before the world is drawn.
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  /// The first active camera on an object tagged "MainCamera", else the first active camera, else
  /// nullptr (first in creation order of their objects). Linear in the number of cameras.
  static Camera* main();
  /// Window pixels of a world point (y down); z is the point's depth in front of the camera.
  Vector3 WorldToScreen(Vector3 world) const;
  /// This camera's view over a window of the given size.
  CameraView View(int windowWidth, int windowHeight) const;

  static void Describe(TypeBuilder<Camera>& b);

 private:
  friend struct LiveLists;
  float size = 5;
  LiveSlot live;
};

enum class SpriteShape { Rectangle, Triangle, Circle };
/// Simple: the image stretched over the sprite's size. Tiled: the image repeated in tiles of
/// about `tileSize`, a whole number of them across each side, so every tile keeps its edges.
enum class SpriteDrawMode { Simple, Tiled };

/// A sprite by name. Read from a scene, the name resolves to its image (sprites/NAME.png); a
/// sprite without an image is drawn as a coloured shape.
struct Sprite {
  std::string name;
  std::shared_ptr<const SpriteImage> image;
  bool operator==(const Sprite& other) const { return name == other.name; }
};

template <>
struct FieldCodec<Sprite> {
  /// The sprite's name as a string, or null for none.
  static void Read(const nlohmann::json& j, Sprite& out, LoadContext& ctx);
  static nlohmann::json Write(const Sprite& s);
};
template <>
struct FieldCodec<SpriteShape> {
  /// "Rectangle", "Triangle" or "Circle".
  static void Read(const nlohmann::json& j, SpriteShape& out, LoadContext& ctx);
  static nlohmann::json Write(SpriteShape s);
};
template <>
struct FieldCodec<SpriteDrawMode> {
  /// "Simple" or "Tiled".
  static void Read(const nlohmann::json& j, SpriteDrawMode& out, LoadContext& ctx);
  static nlohmann::json Write(SpriteDrawMode m);
};

/// Base of everything drawn in the world. Drawn when enabled and its object is active, in
/// ascending sortingOrder, ties broken by creation order.
class Renderer : public Behaviour {
 public:
  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  int sortingOrder = 0;
  /// Draws into the frame; called by RenderSystem only.
  virtual void Draw(Painter& painter, const CameraView& view) const = 0;

 private:
  friend struct LiveLists;
  friend class RenderSystem;
  LiveSlot live;
};

/// An image, or without one a coloured shape, of `size` world units, centred on its object and
/// following its full world transform (scale, rotation about Z, and the mirror of a half turn
/// about Y: a character turned to face left shows its image mirrored). The image is tinted by
/// `color` times the material's colour.
class SpriteRenderer : public Renderer {
 public:
  Color color() const { return tint; }
  void SetColor(Color c) { tint = c; }
  const Sprite& sprite() const { return image; }
  void SetSprite(Sprite s) { image = std::move(s); }
  /// The material's colour; multiplies `color`.
  Color materialColor() const { return material; }
  void SetMaterialColor(Color c) { material = c; }

  Vector2 size{1, 1};
  /// Triangle points up along the object's local Y (a spike). Used without an image.
  SpriteShape shape = SpriteShape::Rectangle;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  /// World size of one tile in Tiled mode.
  Vector2 tileSize{1, 1};
  /// The image is a strip of this many equal frames side by side: frame 0 stands still, the
  /// others are the walk cycle the object's Animator steps through while "walk" is on.
  int frames = 1;

  /// How much of the camera's travel the sprite follows, per axis: 0 stays put in the world, 1
  /// stays put on the screen; distant scenery lies in between (light parallax).
  Vector2 parallax{0, 0};

  /// Tiles across an extent in Tiled mode, both in world units: the tiles drawn (at least one)
  /// and the fraction of the last that shows (1 when the extent holds whole tiles).
  struct TileSpan {
    int count;
    float last;
  };
  static TileSpan TileRun(float extent, float tile);

  void Draw(Painter& painter, const CameraView& view) const override;
  void DumpState(nlohmann::json& out) const override;
  static void Describe(TypeBuilder<SpriteRenderer>& b);

 private:
  void DrawImage(Painter& painter, const CameraView& view, Color c, int frame) const;
  Vector2 Shift(const CameraView& view) const;  // the parallax offset in world units
  Color tint = Color::white();
  Color material = Color::white();
  Sprite image;
};

/// A thick polyline through world positions; width and colour blend from start to end along
/// its length.
class LineRenderer : public Renderer {
 public:
  int positionCount() const { return static_cast<int>(points.size()); }
  /// Grows with copies of the last point (or the origin), or drops points from the end.
  void SetPositionCount(int count);
  /// Throws std::out_of_range for an index outside 0..positionCount()-1.
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;

  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  /// A world height the line is drawn resting on wherever its positions dip below it: such a
  /// point is drawn raised so the stroke's lower edge lies on the floor. The positions themselves
  /// stay as set. None: drawn where the positions are.
  std::optional<float> floorY;

  void Draw(Painter& painter, const CameraView& view) const override;
  static void Describe(TypeBuilder<LineRenderer>& b);

 private:
  std::vector<Vector3> points;
  // Drawing buffers kept between frames, so a steady line draws without allocating.
  mutable std::vector<Vector2> drawn;
  mutable std::vector<float> along;
  mutable std::vector<PaintVertex> tris;
};

/// Named bool parameters of an object's animation. While "walk" is true, sprites of the object
/// and its children with a walk cycle step through it at `framesPerSecond`, starting again from
/// its first frame at each new walk; the other sprites bob up and down in stride.
class Animator : public Behaviour {
 public:
  float framesPerSecond = 10;

  // Inline: a caller naming "walk" then sets it with no comparison left at run time.
  void SetBool(std::string_view name, bool value) {
    if (name == kWalkName)
      walkFlag = value;
    else
      SetOther(name, value);
  }
  /// False for a parameter never set.
  bool GetBool(std::string_view name) const;
  /// Vertical stride offset in world units for a sprite `height` tall at game time `time`.
  float StrideOffset(float height, double time) const;
  /// The frame to show of a strip of `frames`: 0 when not walking, else 1..frames-1 in turn.
  int WalkFrame(int frames) const;
  void Update() override;
  static void Describe(TypeBuilder<Animator>& b);

  void DumpState(nlohmann::json& out) const override;

 private:
  static constexpr std::string_view kWalkName = "walk";
  void SetOther(std::string_view name, bool value);
  // "walk", set by its walker every frame and read by every sprite drawn, is kept apart from the
  // other names, so it is found without a lookup. Empty: never set.
  std::optional<bool> walkFlag;
  std::map<std::string, bool, std::less<>> flags;
  double walkTime = 0;  // game time walked before this frame
  bool walking = false;
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

/// The window as game code sees it. Orientation settings are stored and reported; a desktop
/// window stays landscape whatever they say.
struct Screen {
  /// Size of the current RenderSystem's window in pixels; 1280x720 without one.
  static int width();
  static int height();
  static void SetOrientation(ScreenOrientation value);
  static ScreenOrientation orientation();
  static bool autorotateToLandscapeLeft;
  static bool autorotateToLandscapeRight;
  static bool autorotateToPortrait;
  static bool autorotateToPortraitUpsideDown;
};

/// Immediate drawing into the current frame in window pixels, plus a texture cache for things
/// that are expensive to rebuild (rendered text). Owned by its window.
class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  using Vertex = PaintVertex;
  /// Filled triangles, three vertices each.
  void FillTriangles(std::span<const Vertex> vertices);
  /// A filled convex polygon (fan from the first point) of one colour.
  void FillConvex(std::span<const Vector2> points, Color color);
  void FillRect(float x, float y, float width, float height, Color color);
  /// Draws a texture stretched over the rectangle, tinted (multiplied) by `tint`.
  void DrawTexture(SDL_Texture* texture, float x, float y, float width, float height, Color tint);

  /// This painter's texture of a sprite image, made on first use; null when SDL cannot make it.
  SDL_Texture* Texture(const SpriteImage& image);
  /// Draws the `source` pixels of a texture over the rectangle with these window corners (from
  /// the image's bottom-left, going around), turned and mirrored as they say, tinted by `tint`.
  void DrawImage(SDL_Texture* texture, const SDL_Rect& source, const Vector2 (&corners)[4], Color tint);

  /// A cached texture with its size.
  struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  /// The texture cached under `key`, made from the surface `make` returns when absent (the
  /// surface is freed here; a null surface caches nothing). Textures not asked for during
  /// `kEvictAfterFrames` frames are freed.
  template <class Make>
  CachedTexture Cached(const std::string& key, Make&& make) {
    if (auto it = cache.find(key); it != cache.end()) {
      it->second.lastUsed = frame;
      return it->second.entry;
    }
    return Store(key, make());
  }
  /// Ends a frame: counts frames for the cache and frees textures unused for a while.
  void FinishFrame();
  std::size_t CachedCount() const { return cache.size(); }
  SDL_Renderer* renderer() const { return sdl; }

  static constexpr long kEvictAfterFrames = 120;

 private:
  struct Slot {
    CachedTexture entry;
    long lastUsed = 0;
  };
  CachedTexture Store(const std::string& key, SDL_Surface* surface);
  /// Fills that cover what is under them skip blending, which the software renderer does per
  /// pixel; the pixels come out the same.
  void BlendFor(bool opaque);
  SDL_Renderer* sdl;
  bool blending = true;
  std::vector<SDL_Vertex> scratch;  // reused by every fill, so drawing does not allocate
  std::unordered_map<std::string, Slot> cache;
  std::vector<SDL_Texture*> imageTextures;  // by SpriteImage id
  long frame = 0;
};

/// Something a frame is drawn into. Both backends draw through one SDL_Renderer, so the same
/// drawing code serves the screen and offscreen runs.
class Window {
 public:
  virtual ~Window() = default;
  /// Drawing size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  /// Starts a frame cleared to `background`.
  virtual void BeginDraw(Color background) = 0;
  /// Shows the finished frame.
  virtual void Present() = 0;
  /// Writes the last finished frame as a PNG; false (with an error line) on failure.
  virtual bool SaveScreenshot(const std::string& pngPath) = 0;
  Painter& painter() { return *paint; }

 protected:
  std::unique_ptr<Painter> paint;
};

/// A desktop window titled "trapstage", 1280x720, resizable down to kMinWidth x kMinHeight
/// (landscape, where the smallest label is still 15 pixels tall), vsync where the renderer has
/// it. Initialises SDL video; throws std::runtime_error when no window or renderer can be made.
class SdlWindow : public Window {
 public:
  static constexpr int kMinWidth = 800;
  static constexpr int kMinHeight = 450;

  SdlWindow();
  ~SdlWindow() override;
  int Width() const override;
  int Height() const override;
  void BeginDraw(Color background) override;
  void Present() override;
  bool SaveScreenshot(const std::string& pngPath) override;
  SDL_Window* Handle() const { return window; }
  /// Refresh rate of the window's display in Hz; 0 when SDL does not know it.
  int RefreshRate() const;

 private:
  void FitTarget();
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  SDL_Texture* target = nullptr;  // the frame is drawn here, so the last one can be read back
  int targetWidth = 0;
  int targetHeight = 0;
};

/// A 1280x720 software surface; needs no video device. The surface is made for the first frame
/// drawn (a headless run may draw none); BeginDraw throws std::runtime_error when SDL cannot make
/// it or its renderer.
class OffscreenWindow : public Window {
 public:
  OffscreenWindow(int width = 1280, int height = 720);
  ~OffscreenWindow() override;
  int Width() const override;
  int Height() const override;
  void BeginDraw(Color background) override;
  void Present() override;
  bool SaveScreenshot(const std::string& pngPath) override;
  /// The pixel at (x, y) of the last frame as 0xRRGGBBAA; 0 before the first frame.
  uint32_t PixelRGBA(int x, int y) const;

 private:
  int width;
  int height;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
};

/// Something drawn over the world in screen space (the UI's canvases); drawn in ascending
/// OverlayOrder, ties in creation order.
class ScreenOverlay {
 public:
  /// `carrier` is the component this overlay is part of; it is drawn while that one is enabled
  /// and active.
  explicit ScreenOverlay(const Component& carrier);
  virtual ~ScreenOverlay();
  ScreenOverlay(const ScreenOverlay&) = delete;
  ScreenOverlay& operator=(const ScreenOverlay&) = delete;
  virtual int OverlayOrder() const = 0;
  virtual void DrawOverlay(Painter& painter) = 0;

 private:
  friend struct LiveLists;
  friend class RenderSystem;
  const Component& carrier;
  LiveSlot live;
};

/// When a RenderSystem draws: every frame, or only the frame a screenshot asks for (headless
/// runs, where nobody sees the frames in between).
enum class DrawSchedule { EveryFrame, ForScreenshots };

/// Draws each frame at EndFrame: the main camera's background, the world's renderers, then the
/// screen overlays; then presents. With DrawSchedule::ForScreenshots it draws nothing at EndFrame
/// and draws the current frame when a screenshot is saved. The newest RenderSystem is the one
/// Screen reads; it joins the engine's frame on construction and leaves it on destruction.
/// Drawing a steady frame allocates nothing (label textures are cached).
class RenderSystem : public EngineSystem {
 public:
  RenderSystem(Engine& engine, std::unique_ptr<Window> window, DrawSchedule schedule = DrawSchedule::EveryFrame);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void EndFrame() override;
  /// Draws and presents one frame now (EndFrame does this).
  void DrawFrame();
  /// PNG of the last drawn frame (drawn now on the ForScreenshots schedule).
  bool SaveScreenshot(const std::string& pngPath);
  /// Frames drawn so far.
  long FramesDrawn() const { return framesDrawn; }
  Window& window() { return *target; }
  static RenderSystem* Current();

 private:
  struct Item;
  /// Enabled, on an active object of this engine's scene that is not being destroyed.
  bool Shows(const Component& c) const;

  Engine& engine;
  std::unique_ptr<Window> target;
  DrawSchedule schedule;
  RenderSystem* previous = nullptr;
  long framesDrawn = 0;
  long lastDrawnEngineFrame = -1;
  // Kept between frames so that drawing does not allocate.
  std::vector<Item> world;
  std::vector<Item> overlays;
};

/// Registers Camera, SpriteRenderer, LineRenderer and Animator with their designer fields.
void RegisterRenderComponents();

}  // namespace engine
