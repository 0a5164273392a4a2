// The worlds of the campaign, as a player sees them: the first frame of each world's first stage,
// taken by the real game, differs in its colours from every other world's.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/game_run.h"

namespace {

class WorldLookRunTest : public e2e::GameRunTest {
 protected:
  // The share of the frame's pixels in each of 64 colour bins (4 levels a channel).
  std::vector<double> Colours(const std::string& scene) {
    std::string shot = (dir / (scene + ".png")).string();
    EXPECT_EQ(Run(scene, 1, "", "--screenshot " + shot), 0) << Read("stdout.txt");
    std::vector<double> bins(64, 0);
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    if (!loaded) {
      ADD_FAILURE() << IMG_GetError();
      return bins;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    int count = 0;
    for (int y = 0; y < rgba->h; y += 4)
      for (int x = 0; x < rgba->w; x += 4, ++count) {
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        bins[(p[0] / 64) * 16 + (p[1] / 64) * 4 + p[2] / 64] += 1;
      }
    for (double& b : bins) b /= count;
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return bins;
  }
};

// Two frames share at most this part of their colours: the labels and buttons are the same in
// every world, and a little of the scenery may be alike, but most of the frame is not.
constexpr double kMostShared = 0.6;

TEST_F(WorldLookRunTest, EachWorldsFirstStageLooksUnlikeEveryOthers) {
  const char* const firstStages[] = {"Stage1", "Stage16", "Stage31", "Stage46", "Stage61"};
  std::map<std::string, std::vector<double>> colours;
  for (const char* scene : firstStages) colours[scene] = Colours(scene);
  for (auto a = colours.begin(); a != colours.end(); ++a)
    for (auto b = std::next(a); b != colours.end(); ++b) {
      double shared = 0;
      for (size_t i = 0; i < a->second.size(); ++i) shared += std::min(a->second[i], b->second[i]);
      EXPECT_LT(shared, kMostShared) << a->first << " and " << b->first << " look alike";
    }
}

}  // namespace
