#pragma once
// Images that sprites draw: PNG files under the asset roots' sprites/ folder, read once per run.

#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

/// The pixels of one sprite image, shared by every sprite that names it. Each painter makes its
/// own texture of it once, found by `id` (no lookup by name while drawing).
class SpriteImage {
 public:
  SpriteImage(int id, std::string file, SDL_Surface* pixels);
  ~SpriteImage();
  SpriteImage(const SpriteImage&) = delete;
  SpriteImage& operator=(const SpriteImage&) = delete;

  /// The image "sprites/NAME.png" of the first asset root that holds it, read on first use and
  /// kept for the run. Throws std::runtime_error naming the file when it is missing or unreadable.
  static std::shared_ptr<const SpriteImage> Load(const std::string& name);

  int id() const { return index; }
  const std::string& file() const { return path; }
  SDL_Surface* surface() const { return pixels; }
  int width() const;
  int height() const;

 private:
  int index;
  std::string path;
  SDL_Surface* pixels;
};

}  // namespace engine
