#include "engine/render/sprite_image.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/png_file.h"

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

// Width and height from a PNG file's header (signature, then the IHDR chunk), without decoding.
bool PngSize(const std::string& file, int& width, int& height) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char head[24];
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  if (!std::equal(std::begin(kSignature), std::end(kSignature), head) || std::memcmp(head + 12, "IHDR", 4) != 0)
    return false;
  auto big = [&](int at) { return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3]; };
  uint32_t wide = big(16), tall = big(20);
  // The format allows up to 2^31 - 1; a sprite beyond 16384 pixels is damage, not art.
  if (wide == 0 || tall == 0 || wide > 16384 || tall > 16384) return false;
  width = static_cast<int>(wide);
  height = static_cast<int>(tall);
  return true;
}

}  // namespace

SpriteImage::SpriteImage(int id, std::string file, int width, int height)
    : index(id), path(std::move(file)), w(width), h(height) {}

SpriteImage::~SpriteImage() = default;

SDL_Surface* SpriteImage::DecodePixels() const {
  if (damaged) return nullptr;  // tried once: not again at every frame
  std::string problem;
  SDL_Surface* pixels = ReadPngFile(path, problem);
  if (!pixels) {
    damaged = true;
    Log::Error("cannot read the image " + path + ": " + problem);
  }
  return pixels;
}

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

  int width = 0, height = 0;
  if (!PngSize(file, width, height)) throw std::runtime_error("cannot read the image " + file + ": not a PNG file");
  auto image = std::make_shared<const SpriteImage>(static_cast<int>(images.size()), file, width, height);
  images.emplace(file, image);
  ByName()[name] = {roots, image};
  return image;
}

}  // namespace engine
