/*
 * Turns shapes and images given in window pixels into SDL renderer calls, with float colours
 * rounded to bytes on the way. Fills share one scratch buffer and a remembered blend mode, so that
 * mode has to change through BlendFor alone. Sprite textures, indexed by image id, stay until the
 * destructor, while keyed ones are dropped by FinishFrame once idle. The painter must be destroyed
 * before its SDL renderer, which would otherwise have freed these textures already.
 */
#include <SDL.h>

#include <cmath>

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

// Matches the initial `blending = true`; BlendFor skips the SDL call when it believes the mode is
// already set.
Painter::Painter(SDL_Renderer* renderer) : sdl(renderer) { SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND); }

Painter::~Painter() {
  for (auto& [key, slot] : cache) SDL_DestroyTexture(slot.entry.texture);
  for (SDL_Texture* t : imageTextures) SDL_DestroyTexture(t);
}

void Painter::FillTriangles(std::span<const Vertex> vertices) {
  if (vertices.size() < 3) return;
  scratch.clear();
  bool opaque = true;
  for (const Vertex& v : vertices) {
    scratch.push_back(ToSdl(v.position, v.color));
    // Tested on the rounded byte, so an alpha of 0.999 counts as opaque; one translucent vertex
    // makes the whole batch blend.
    opaque = opaque && scratch.back().color.a == 255;
  }
  BlendFor(opaque);
  // Drops an incomplete last triangle: 8 vertices give 8 / 3 * 3 = 6.
  SDL_RenderGeometry(sdl, nullptr, scratch.data(), static_cast<int>(scratch.size() / 3 * 3), nullptr, 0);
}

void Painter::FillConvex(std::span<const Vector2> points, Color color) {
  if (points.size() < 3) return;
  scratch.clear();
  // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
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
  // `blending` is the opposite of `opaque` when the mode already fits, so equal values mean a
  // switch.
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

SDL_Texture* Painter::Texture(const SpriteImage& image) {
  auto slot = static_cast<size_t>(image.id());
  if (slot >= imageTextures.size()) imageTextures.resize(slot + 1, nullptr);
  // A failed creation leaves null here, so the next call tries again.
  SDL_Texture*& texture = imageTextures[slot];
  if (!texture) {
    SDL_Surface* pixels = image.DecodePixels();
    texture = pixels ? SDL_CreateTextureFromSurface(sdl, pixels) : nullptr;
    SDL_FreeSurface(pixels);
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
  }
  return texture;
}

void Painter::DrawImage(SDL_Texture* texture, const SDL_Rect& source, const Vector2 (&corners)[4], Color tint) {
  Vector2 across = corners[1] - corners[0], up = corners[3] - corners[0];
  // Window y grows downwards, so an unmirrored image turns clockwise from `across` to `up`.
  bool mirrored = across.x * up.y - across.y * up.x > 0;
  // Undoes the mirroring before the angle is taken: across (-20, 0) with up (0, -10) gives +200,
  // becomes (20, 0) at angle 0, and the flip restores the mirror.
  if (mirrored) across = across * -1.0f;
  float width = across.Magnitude(), height = up.Magnitude();
  if (width <= 0 || height <= 0) return;
  Vector2 center = (corners[0] + corners[2]) * 0.5f;
  double angle = std::atan2(across.y, across.x) * 180.0 / 3.14159265358979323846;
  SDL_FRect target{center.x - width * 0.5f, center.y - height * 0.5f, width, height};
  if (std::abs(across.y) < 1e-3f) {
    // Unturned or upside down: whole-pixel edges, so tiles side by side meet without a gap or an overlap.
    float x0 = std::round(target.x), y0 = std::round(target.y);
    // Rounds both edges, not the width: x 10.4 and width 20.3 span 10 to 31, and a neighbour
    // starting at 30.7 also rounds to 31.
    target = {x0, y0, std::round(target.x + width) - x0, std::round(target.y + height) - y0};
    angle = across.x < 0 ? 180 : 0;
  }
  SDL_SetTextureColorMod(texture, Channel(tint.r), Channel(tint.g), Channel(tint.b));
  SDL_SetTextureAlphaMod(texture, Channel(tint.a));
  SDL_RenderCopyExF(sdl, texture, &source, &target, angle, nullptr, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

Painter::CachedTexture Painter::Store(const std::string& key, SDL_Surface* surface) {
  if (!surface) return {};
  CachedTexture made{SDL_CreateTextureFromSurface(sdl, surface), surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (!made.texture) return {};
  SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
  // Overwriting a present key would leak its texture; Cached gets here only after a miss.
  cache[key] = Slot{made, frame};
  return made;
}

void Painter::FinishFrame() {
  ++frame;
  // Sweeps run every 120 frames, so an entry goes 120 to 239 frames after its last use: one used
  // at frame 1 survives frame 120 and is freed at 240.
  if (frame % kEvictAfterFrames != 0) return;
  std::erase_if(cache, [this](auto& item) {
    if (frame - item.second.lastUsed < kEvictAfterFrames) return false;
    SDL_DestroyTexture(item.second.entry.texture);
    return true;
  });
}

}  // namespace engine
