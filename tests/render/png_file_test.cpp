/*
 * Holds the fast PNG reader to the results of SDL_image. DecodeCommonPng may either return the
 * very pixels the general decoder gives or return null, and ReadPngFile must cover the null case
 * with the general decoder's result or an error text. Files come from the game's sprite folder,
 * from surfaces saved by the fixture, or from saved bytes altered in memory and written back.
 */
#include "engine/render/png_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A null pointer makes an empty Surface, for which unique_ptr never calls the deleter, so results
// of failed calls can be wrapped directly.
Surface Owned(SDL_Surface* s) { return Surface(s, SDL_FreeSurface); }

// What the general decoder makes of a file, as RGBA32; null when it cannot read it.
Surface GeneralDecode(const std::string& path) {
  Surface read = Owned(IMG_Load(path.c_str()));
  return Owned(read ? SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
}

// A failed ASSERT leaves only this helper, so the calling test goes on to its next image. The null
// checks come first because all later lines dereference both surfaces.
void ExpectSamePixels(SDL_Surface* got, SDL_Surface* want, const std::string& what) {
  ASSERT_NE(got, nullptr) << what;
  ASSERT_NE(want, nullptr) << what;
  ASSERT_EQ(got->format->format, SDL_PIXELFORMAT_RGBA32) << what;
  ASSERT_EQ(got->w, want->w) << what;
  ASSERT_EQ(got->h, want->h) << what;
  for (int y = 0; y < got->h; ++y) {
    // Each surface is stepped by its own pitch, since rows may be padded differently. Only w * 4
    // bytes are compared, which leaves the padding out.
    auto* a = static_cast<const unsigned char*>(got->pixels) + y * got->pitch;
    auto* b = static_cast<const unsigned char*>(want->pixels) + y * want->pitch;
    ASSERT_EQ(std::memcmp(a, b, static_cast<size_t>(got->w) * 4), 0) << what << ": row " << y << " differs";
  }
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length of the chunk whose name starts at `name`.
size_t IdatLength(const std::string& png, size_t name) {
  // PNG stores the length big-endian in the four bytes before the name: 00 00 0D 2A gives 13 * 256
  // + 42 = 3370. Going through unsigned char stops bytes from 0x80 up being sign-extended.
  auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(png[name - 4 + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Each test gets a fresh fixture and so an empty directory; the process id keeps test processes
// running side by side out of each other's files.
class PngFileTest : public ::testing::Test {
 protected:
  PngFileTest() : dir(std::filesystem::temp_directory_path() / ("trapstage-png-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~PngFileTest() override { std::filesystem::remove_all(dir); }

  // Saves a surface of `format` whose pixels are noise (so the encoder picks every row filter)
  // with alpha varying, as the general encoder writes it.
  std::string Save(const std::string& name, Uint32 format, int width = 37, int height = 23) {
    Surface s = Owned(SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format));
    // A fixed seed makes the same image on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < s->pitch; ++x) {
        state = state * 1103515245u + 12345u;
        // Smooth along some rows and noisy along others, so Sub, Up, Average and Paeth all win somewhere.
        static_cast<unsigned char*>(s->pixels)[y * s->pitch + x] =
            static_cast<unsigned char>(y % 3 == 0 ? x * 3 + y : state >> 24);
      }
    if (s->format->palette)
      for (int i = 0; i < s->format->palette->ncolors; ++i)
        s->format->palette->colors[i] = SDL_Color{Uint8(i), Uint8(255 - i), Uint8(i * 7), 255};
    std::string path = (dir / (name + ".png")).string();
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0);
    return path;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (dir / (name + ".png")).string();
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is returned. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir;
};

TEST_F(PngFileTest, EverySpriteOfTheGameDecodesOnTheCommonPathToTheGeneralDecodersPixels) {
  int sprites = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TRAPSTAGE_ASSETS_DIR) / "sprites")) {
    if (entry.path().extension() != ".png") continue;
    ++sprites;
    std::string path = entry.path().string();
    Surface common = Owned(DecodeCommonPng(path));
    ExpectSamePixels(common.get(), GeneralDecode(path).get(), path);
  }
  // Without this, a folder with no PNG files would pass.
  EXPECT_GT(sprites, 0);
}

TEST_F(PngFileTest, RgbaImagesWithEveryRowFilterDecodeToTheGeneralDecodersPixels) {
  // One-pixel-wide images have no left neighbour for the row filters to use, and 300x2 gives rows
  // of 1200 bytes.
  for (auto [width, height] : {std::pair{37, 23}, {1, 1}, {1, 40}, {300, 2}}) {
    std::string path = Save("noise", SDL_PIXELFORMAT_RGBA32, width, height);
    Surface common = Owned(DecodeCommonPng(path));
    ExpectSamePixels(common.get(), GeneralDecode(path).get(), std::to_string(width) + "x" + std::to_string(height));
  }
}

// Other kinds of PNG file, and damaged ones, leave the common path; ReadPngFile then gives what
// the general decoder gives, or its error.
TEST_F(PngFileTest, OtherKindsAreReadByTheGeneralDecoder) {
  for (auto [name, format] : {std::pair{"rgb", SDL_PIXELFORMAT_RGB24}, {"palette", SDL_PIXELFORMAT_INDEX8}}) {
    std::string path = Save(name, format);
    EXPECT_EQ(Owned(DecodeCommonPng(path)), nullptr) << name;
    std::string problem;
    Surface read = Owned(ReadPngFile(path, problem));
    ExpectSamePixels(read.get(), GeneralDecode(path).get(), name);
  }
}

TEST_F(PngFileTest, DamagedFilesLeaveTheCommonPath) {
  std::string good = Bytes(Save("good", SDL_PIXELFORMAT_RGBA32));
  size_t idat = good.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // Works on a copy, so each case carries a single change to an otherwise good file.
  auto changed = [&](size_t at, char to) {
    std::string b = good;
    b[at] = to;
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Offsets follow the PNG layout. The IEND chunk is 12 bytes: length, name and CRC. Image data
  // starts at idat + 4, so adding its length reaches the first CRC byte. The width fills bytes 16
  // to 19, after the 8-byte signature and the header chunk's length and name, so raising byte 19
  // turns 37 into 38. A top length byte of 0x7f claims over two billion bytes.
  std::vector<Case> cases = {
      {"empty", ""},
      {"not a PNG", "not a png at all"},
      {"cut inside the image data", good.substr(0, idat + 20)},
      {"no IEND", good.substr(0, good.size() - 12)},
      {"image data bit flipped", changed(idat + 10, static_cast<char>(good[idat + 10] ^ 1))},
      {"image data whole, its CRC wrong", changed(idat + 4 + IdatLength(good, idat), '\0')},
      {"width changed (header CRC)", changed(19, static_cast<char>(good[19] + 1))},
      {"length past the end", changed(idat - 4, '\x7f')},
  };
  for (const Case& c : cases) {
    std::string path = Write("damaged", c.bytes);
    EXPECT_EQ(Owned(DecodeCommonPng(path)), nullptr) << c.what;
  }
  std::string problem;
  EXPECT_EQ(Owned(ReadPngFile(Write("damaged", "not a png at all"), problem)), nullptr);
  EXPECT_FALSE(problem.empty());
}

}  // namespace
}  // namespace engine
