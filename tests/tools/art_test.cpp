/*
 * Draws each piece again and compares it pixel by pixel with the PNG of the same name in the
 * sprites directory. The names gathered on the way then serve a second pass over the directory,
 * which finds images that have no piece, so the set must be full before that pass starts.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tools/art/pieces.h"

namespace {

const std::filesystem::path kSprites = std::filesystem::path(TRAPSTAGE_ASSETS_DIR) / "sprites";

// Pixels of a surface as RGBA32 bytes, whatever its own format.
std::vector<Uint8> Bytes(SDL_Surface* s) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  std::vector<Uint8> out;
  for (int y = 0; y < rgba->h; ++y) {
    auto* row = static_cast<Uint8*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    // Rows are copied one by one because pitch may be larger than w * 4, and padding bytes must
    // not enter the comparison.
    out.insert(out.end(), row, row + rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return out;
}

// The committed images are the generator's output: run build/tools/art/make_sprites after
// changing a piece.
TEST(SpriteArt, CommittedImagesAreExactlyWhatTheGeneratorDraws) {
  std::set<std::string> drawn;
  for (const art::Piece& piece : art::AllPieces()) {
    SCOPED_TRACE(piece.name);
    EXPECT_TRUE(drawn.insert(piece.name).second) << "two pieces share a name";
    SDL_Surface* made = piece.canvas.ToSurface();
    SDL_Surface* committed = IMG_Load((kSprites / (piece.name + ".png")).string().c_str());
    // Stops the test here, since the next lines read through the pointer.
    ASSERT_NE(committed, nullptr) << IMG_GetError();
    ASSERT_EQ(committed->w, made->w);
    ASSERT_EQ(committed->h, made->h);
    EXPECT_TRUE(Bytes(committed) == Bytes(made));
    SDL_FreeSurface(committed);
    SDL_FreeSurface(made);
  }
  for (const auto& entry : std::filesystem::directory_iterator(kSprites))
    EXPECT_TRUE(drawn.count(entry.path().stem().string())) << entry.path() << " is drawn by no piece";
}

}  // namespace
