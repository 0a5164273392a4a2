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

// Vertices of the quads being gathered; the buffer keeps its capacity from frame to frame.
struct Painter::QuadBatch {
  SDL_Texture* texture = nullptr;
  SDL_Color color{255, 255, 255, 255};
  std::vector<SDL_Vertex> vertices;
};

Painter::Painter(SDL_Renderer* renderer) : sdl(renderer), quads(std::make_unique<QuadBatch>()) {
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

Painter::~Painter() {
  for (auto& [key, slot] : cache) SDL_DestroyTexture(slot.entry.texture);
  for (SDL_Texture* t : imageTextures) SDL_DestroyTexture(t);
}

SDL_Texture* Painter::Texture(const SpriteImage& image) {
  auto slot = static_cast<size_t>(image.id());
  if (slot >= imageTextures.size()) imageTextures.resize(slot + 1, nullptr);
  SDL_Texture*& texture = imageTextures[slot];
  if (!texture) {
    texture = SDL_CreateTextureFromSurface(sdl, image.surface());
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
  }
  return texture;
}

void Painter::BeginQuads(SDL_Texture* texture, Color tint) {
  quads->texture = texture;
  quads->color = {Channel(tint.r), Channel(tint.g), Channel(tint.b), Channel(tint.a)};
  quads->vertices.clear();
}

void Painter::AddQuad(const Vector2 (&corners)[4], float u0, float v0, float u1, float v1) {
  const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  for (int k : {0, 1, 2, 0, 2, 3}) quads->vertices.push_back({{corners[k].x, corners[k].y}, quads->color, uv[k]});
}

void Painter::EndQuads() {
  if (quads->texture && !quads->vertices.empty())
    SDL_RenderGeometry(sdl, quads->texture, quads->vertices.data(), static_cast<int>(quads->vertices.size()), nullptr, 0);
  quads->vertices.clear();
  quads->texture = nullptr;
}

void Painter::FillTriangles(std::span<const Vertex> vertices) {
  if (vertices.size() < 3) return;
  scratch.clear();
  bool opaque = true;
  for (const Vertex& v : vertices) {
    scratch.push_back(ToSdl(v.position, v.color));
    opaque = opaque && scratch.back().color.a == 255;
  }
  BlendFor(opaque);
  SDL_RenderGeometry(sdl, nullptr, scratch.data(), static_cast<int>(scratch.size() / 3 * 3), nullptr, 0);
}

void Painter::FillConvex(std::span<const Vector2> points, Color color) {
  if (points.size() < 3) return;
  scratch.clear();
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    scratch.push_back(ToSdl(points[0], color));
    scratch.push_back(ToSdl(points[i], color));
    scratch.push_back(ToSdl(points[i + 1], color));
  }
  BlendFor(Channel(color.a) == 255);
  SDL_RenderGeometry(sdl, nullptr, scratch.data(), static_cast<int>(scratch.size()), nullptr, 0);
}

void Painter::FillRect(float x, float y, float width, float height, Color color) {
  BlendFor(Channel(color.a) == 255);
  SDL_SetRenderDrawColor(sdl, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
  SDL_FRect r{x, y, width, height};
  SDL_RenderFillRectF(sdl, &r);
}

void Painter::BlendFor(bool opaque) {
  if (blending != opaque) return;
  blending = !opaque;
  SDL_SetRenderDrawBlendMode(sdl, blending ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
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
