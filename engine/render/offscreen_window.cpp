/*
 * Renders frames into an SDL surface in memory, where they can be saved or read pixel by pixel.
 * The first BeginDraw makes the surface, renderer and painter together, and later frames reuse
 * them. A null surface means no frame yet: SaveScreenshot and PixelRGBA check for it, while
 * Present relies on BeginDraw having run.
 */
#include <SDL.h>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/render/png_file.h"
#include "engine/render/render.h"

namespace engine {

namespace {
// Clamped first to keep the cast in range, then rounded: 0.5 gives 128.
Uint8 Channel(float v) { return static_cast<Uint8>(math::Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

OffscreenWindow::OffscreenWindow(int w, int h) : width(w), height(h) {}

OffscreenWindow::~OffscreenWindow() {
  paint.reset();  // its textures belong to the renderer
  // The renderer draws into the surface, so it must go first.
  if (sdl) SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

int OffscreenWindow::Width() const { return width; }
int OffscreenWindow::Height() const { return height; }

void OffscreenWindow::BeginDraw(Color background) {
  if (!surface) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw std::runtime_error(std::string("Cannot create the offscreen surface: ") + SDL_GetError());
    sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
      SDL_FreeSurface(surface);
      // Back to null, so that the next BeginDraw tries again instead of drawing through a null
      // renderer.
      surface = nullptr;
      throw std::runtime_error(std::string("Cannot create the offscreen renderer: ") + SDL_GetError());
    }
    paint = std::make_unique<Painter>(sdl);
  }
  SDL_SetRenderDrawColor(sdl, Channel(background.r), Channel(background.g), Channel(background.b), 255);
  SDL_RenderClear(sdl);
}

void OffscreenWindow::Present() { SDL_RenderPresent(sdl); }

bool OffscreenWindow::SaveScreenshot(const std::string& pngPath) {
  if (!surface) {
    Log::Error("Cannot save the screenshot " + pngPath + ": no frame has been drawn");
    return false;
  }
  std::string problem;
  if (!WritePngFile(surface, pngPath, problem)) {
    Log::Error("Cannot save the screenshot " + pngPath + ": " + problem);
    return false;
  }
  return true;
}

uint32_t OffscreenWindow::PixelRGBA(int x, int y) const {
  if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
  // The pitch is in bytes and may include padding, so the row is found before indexing by pixel.
  const auto* row = static_cast<const Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
  Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
  // Opaque red gives 0xFF0000FF.
  return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

}  // namespace engine
