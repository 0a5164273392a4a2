// The smallest SDL2 window program that presents one full-screen texture per frame at 60 Hz: the
// yardstick for the game's window (start to first present, memory, CPU per second of play).
// Usage: minimal_window_program [SECONDS]; without SECONDS it presents one frame and quits. Its
// first present is stamped as the game's is (TRAPSTAGE_FIRST_PRESENT_FILE).
#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/render/first_present_stamp.h"

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1280, 720);
  std::vector<Uint32> pixels(1280 * 720);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), 1280 * 4);
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  for (long frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    engine::StampFirstPresent();
    if (static_cast<double>(frame + 1) / 60.0 >= seconds) break;
    // Paced to 60 Hz, as a display without vsync needs.
    Uint64 due = start + static_cast<Uint64>(static_cast<double>(frame + 1) * static_cast<double>(frequency) / 60.0);
    Uint64 now = SDL_GetPerformanceCounter();
    if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / frequency));
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
