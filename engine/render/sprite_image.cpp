#include "engine/render/sprite_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>
#include <stdexcept>

#include "engine/core/engine.h"

namespace engine {

namespace {

// Sprite names come from scene data: keep them inside the asset roots.
bool IsPlainName(const std::string& name) {
  std::filesystem::path p(name);
  return !name.empty() && !p.is_absolute() &&
         std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".." || part == "."; });
}

// Every image read this run, by the file it came from.
std::map<std::string, std::shared_ptr<const SpriteImage>>& Loaded() {
  static std::map<std::string, std::shared_ptr<const SpriteImage>> images;
  return images;
}

// The image each name found, with the asset roots it was found under: a stage loaded again
// (every death) finds its images without asking the file system.
struct Found {
  std::vector<std::filesystem::path> roots;
  std::shared_ptr<const SpriteImage> image;
};
std::map<std::string, Found, std::less<>>& ByName() {
  static std::map<std::string, Found, std::less<>> names;
  return names;
}

}  // namespace

SpriteImage::SpriteImage(int id, std::string file, SDL_Surface* surface)
    : index(id), path(std::move(file)), pixels(surface) {}

SpriteImage::~SpriteImage() { SDL_FreeSurface(pixels); }

int SpriteImage::width() const { return pixels->w; }
int SpriteImage::height() const { return pixels->h; }

std::shared_ptr<const SpriteImage> SpriteImage::Load(const std::string& name) {
  const auto& roots = Engine::Current().Assets().Roots();
  if (auto it = ByName().find(name); it != ByName().end() && it->second.roots == roots) return it->second.image;
  std::string relative = "sprites/" + name + ".png";
  if (!IsPlainName(name)) throw std::runtime_error("the sprite name '" + name + "' leaves the asset folders");
  auto found = Engine::Current().Assets().Find(relative);
  if (!found) throw std::runtime_error("no image " + relative + " in the asset folders");
  std::string file = found->string();
  auto& images = Loaded();
  if (auto it = images.find(file); it != images.end()) {
    ByName()[name] = {roots, it->second};
    return it->second;
  }

  SDL_Surface* read = IMG_Load(file.c_str());
  if (!read) throw std::runtime_error("cannot read the image " + file + ": " + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(read);
  if (!rgba) throw std::runtime_error("cannot convert the image " + file + ": " + SDL_GetError());
  auto image = std::make_shared<const SpriteImage>(static_cast<int>(images.size()), file, rgba);
  images.emplace(file, image);
  ByName()[name] = {roots, image};
  return image;
}

}  // namespace engine
