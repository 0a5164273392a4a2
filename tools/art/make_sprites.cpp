// Writes every sprite image of the game as OUTDIR/NAME.png (default assets/sprites).
//   build/tools/art/make_sprites [OUTDIR]

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/art/pieces.h"

int main(int argc, char** argv) {
  std::filesystem::path out = argc > 1 ? argv[1] : "assets/sprites";
  std::error_code ec;
  // This overload reports through ec instead of throwing, so a folder that cannot be made shows up
  // below as failed saves.
  std::filesystem::create_directories(out, ec);
  int failures = 0;
  for (const art::Piece& piece : art::AllPieces()) {
    std::string file = (out / (piece.name + ".png")).string();
    SDL_Surface* s = piece.canvas.ToSurface();
    // A failed piece is counted and the loop goes on, so one run reports every file that failed.
    if (!s || IMG_SavePNG(s, file.c_str()) != 0) {
      std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), SDL_GetError());
      ++failures;
    }
    if (s) SDL_FreeSurface(s);
  }
  return failures == 0 ? 0 : 1;
}
