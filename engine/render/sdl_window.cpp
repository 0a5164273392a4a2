#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/render/first_present_stamp.h"
#include "engine/render/png_file.h"
#include "engine/render/render.h"

namespace engine {

namespace {
Uint8 Channel(float v) { return static_cast<Uint8>(math::Clamp01(v) * 255.0f + 0.5f); }

// True when the renderer draws through an OpenGL that is itself a software rasteriser (Mesa's
// llvmpipe or softpipe, as under Xvfb or without a GPU driver): SDL's own software renderer then
// draws the same frame for a fraction of the CPU.
bool OnSoftwareOpenGL(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer"})
    if (std::strstr(name, soft)) return true;
  return false;
}

// True when the window is on an X server that offers no direct rendering (no DRI2, no DRI3, no
// NVIDIA GLX), as Xvfb or a remote display: any OpenGL there is a software rasteriser, so SDL's
// software renderer is chosen without first starting that OpenGL to ask it (a third of a start).
bool OnXServerWithoutDirectRendering(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  // Xlib is already loaded with SDL's X11 driver.
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(RTLD_DEFAULT, "XQueryExtension"));
  if (!query) return false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query(wm.info.x11.display, extension, &opcode, &event, &error)) return false;
  }
  return true;
}
}  // namespace

SdlWindow::SdlWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("Cannot start SDL video: ") + SDL_GetError());
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // No high-DPI back buffer: drawing pixels then equal the window points that pointer events use.
  window = SDL_CreateWindow("trapstage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                            SDL_WINDOW_RESIZABLE);
  if (window) {
    SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
    // A renderer the player asked for by name (SDL_RENDER_DRIVER) stays.
    bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    bool softwareOnly = !chosen && OnXServerWithoutDirectRendering(window);
    if (!softwareOnly) {
      sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
      if (sdl && !chosen && OnSoftwareOpenGL(sdl)) {
        SDL_DestroyRenderer(sdl);
        sdl = nullptr;
        softwareOnly = true;
      }
    }
    // The frame then goes to the window as it is (X shared memory), not through that OpenGL once more.
    if (softwareOnly) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Machines without a GPU driver (or with a software OpenGL) draw with SDL's software renderer.
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!window || !sdl) {
    std::string why = SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("Cannot open the game window: " + why);
  }
  paint = std::make_unique<Painter>(sdl);
  FitTarget();
}

SdlWindow::~SdlWindow() {
  paint.reset();  // its textures belong to the renderer
  if (target) SDL_DestroyTexture(target);
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlWindow::Width() const { return targetWidth; }
int SdlWindow::Height() const { return targetHeight; }

void SdlWindow::FitTarget() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl, &w, &h);
  // A missing texture is retried even at the same size, so one failed creation does not stick.
  if (target && w == targetWidth && h == targetHeight) return;
  if (target) SDL_DestroyTexture(target);
  target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) Log::Error(std::string("Cannot create the frame texture: ") + SDL_GetError());
  targetWidth = w;
  targetHeight = h;
}

void SdlWindow::BeginDraw(Color background) {
  FitTarget();  // follows window resizes
  // If the texture is null this selects the window itself, and Present then skips the copy.
  SDL_SetRenderTarget(sdl, target);
  SDL_SetRenderDrawColor(sdl, Channel(background.r), Channel(background.g), Channel(background.b), 255);
  SDL_RenderClear(sdl);
}

void SdlWindow::Present() {
  SDL_SetRenderTarget(sdl, nullptr);
  if (target) SDL_RenderCopy(sdl, target, nullptr, nullptr);
  SDL_RenderPresent(sdl);
  StampFirstPresent();
}

int SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window);
  // Zero means the rate is unknown.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

bool SdlWindow::SaveScreenshot(const std::string& pngPath) {
  if (!target) {
    Log::Error("Cannot save the screenshot " + pngPath + ": no frame has been drawn");
    return false;
  }
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, targetWidth, targetHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  bool ok = shot != nullptr;
  if (ok) {
    // SDL reads pixels from the current target, so the texture is bound for the read and released
    // afterwards.
    SDL_SetRenderTarget(sdl, target);
    ok = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    SDL_SetRenderTarget(sdl, nullptr);
  }
  std::string problem = ok ? "" : SDL_GetError();
  if (ok) ok = WritePngFile(shot, pngPath, problem);
  if (!ok) Log::Error("Cannot save the screenshot " + pngPath + ": " + problem);
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

}  // namespace engine
