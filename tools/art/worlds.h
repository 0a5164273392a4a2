#pragma once
// The campaign's worlds as the art sees them: each has its own colours for the sky, the backdrop,
// the soil, the cap on open tops and the walls. Every world's pieces are named after it
// (meadow_sky, caves_soil, ...); scripts/make_stages gives each stage its world's names.

#include <vector>

#include "tools/art/canvas.h"

namespace art {

enum class SoilKind { Pebbles, Strata, Crystals, Ice, Bricks };
enum class CapKind { Grass, Sand, Moss, Snow, Coping };
enum class SkyKind { Clouds, Sun, Rock, Snowfall, Night };
enum class BackdropKind { Hills, Mesas, Stalagmites, Peaks, Towers };

struct World {
  const char* name;
  SkyKind skyKind;
  Rgba skyTop, skyBottom, skyDetail;
  BackdropKind backdropKind;
  Rgba far, near, backdropDetail;
  SoilKind soilKind;
  Rgba soil, soilDark, soilLight;
  CapKind capKind;
  Rgba cap, capDark, capLight;
  Rgba wall, wallDark, wallLight;
};

/// The worlds in campaign order.
const std::vector<World>& Worlds();

}  // namespace art
