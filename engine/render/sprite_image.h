#pragma once
// Images that sprites draw: PNG files under the asset roots' sprites/ folder, read once per run.

#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

/// The pixels of one sprite image, shared by every sprite that names it. Each painter makes its
/// own texture of it once, found by `id` (no lookup by name while drawing). The pixels are
/// decoded for each texture made and freed once it is uploaded, so a run that draws nothing
/// (headless) never decodes them and a window keeps them only in its textures.
class SpriteImage {
 public:
  SpriteImage(int id, std::string file, int width, int height);
  ~SpriteImage();
  SpriteImage(const SpriteImage&) = delete;
  SpriteImage& operator=(const SpriteImage&) = delete;

  /// The image "sprites/NAME.png" of the first asset root that holds it, read on first use and
  /// kept for the run. Throws std::runtime_error naming the file when it is missing or is not a
  /// PNG file.
  static std::shared_ptr<const SpriteImage> Load(const std::string& name);

  int id() const { return index; }
  const std::string& file() const { return path; }
  /// Newly decoded pixels (RGBA) that the caller frees with SDL_FreeSurface; null when the file's
  /// data is damaged (with an error line, on the first try only). Main thread.
  SDL_Surface* DecodePixels() const;
  int width() const { return w; }
  int height() const { return h; }

 private:
  int index;
  std::string path;
  int w;
  int h;
  mutable bool damaged = false;
};

}  // namespace engine
