#include <SDL.h>

#include "engine/render/render.h"

namespace engine {

namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(math::Clamp01(v) * 255.0f + 0.5f); }

SDL_Vertex ToSdl(Vector2 p, Color c) {
  SDL_Vertex v;
  v.position = {p.x, p.y};
  v.color = {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
  v.tex_coord = {0, 0};
  return v;
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : sdl(renderer) { SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND); }

Painter::~Painter() {
  for (auto& [key, slot] : cache) SDL_DestroyTexture(slot.entry.texture);
}

void Painter::FillTriangles(const std::vector<Vertex>& vertices) {
  if (vertices.size() < 3) return;
  std::vector<SDL_Vertex> out;
  out.reserve(vertices.size());
  for (const Vertex& v : vertices) out.push_back(ToSdl(v.position, v.color));
  SDL_RenderGeometry(sdl, nullptr, out.data(), static_cast<int>(out.size() / 3 * 3), nullptr, 0);
}

void Painter::FillConvex(const std::vector<Vector2>& points, Color color) {
  if (points.size() < 3) return;
  std::vector<SDL_Vertex> out;
  out.reserve((points.size() - 2) * 3);
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    out.push_back(ToSdl(points[0], color));
    out.push_back(ToSdl(points[i], color));
    out.push_back(ToSdl(points[i + 1], color));
  }
  SDL_RenderGeometry(sdl, nullptr, out.data(), static_cast<int>(out.size()), nullptr, 0);
}

void Painter::FillRect(float x, float y, float width, float height, Color color) {
  SDL_SetRenderDrawColor(sdl, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
  SDL_FRect r{x, y, width, height};
  SDL_RenderFillRectF(sdl, &r);
}

void Painter::DrawTexture(SDL_Texture* texture, float x, float y, float width, float height, Color tint) {
  if (!texture) return;
  SDL_SetTextureColorMod(texture, Channel(tint.r), Channel(tint.g), Channel(tint.b));
  SDL_SetTextureAlphaMod(texture, Channel(tint.a));
  SDL_FRect r{x, y, width, height};
  SDL_RenderCopyF(sdl, texture, nullptr, &r);
}

Painter::CachedTexture Painter::Store(const std::string& key, SDL_Surface* surface) {
  if (!surface) return {};
  CachedTexture made{SDL_CreateTextureFromSurface(sdl, surface), surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!made.texture) return {};
  SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
  cache[key] = Slot{made, frame};
  return made;
}

void Painter::FinishFrame() {
  ++frame;
  if (frame % kEvictAfterFrames != 0) return;
  std::erase_if(cache, [this](auto& item) {
    if (frame - item.second.lastUsed < kEvictAfterFrames) return false;
    SDL_DestroyTexture(item.second.entry.texture);
    return true;
  });
}

}  // namespace engine
