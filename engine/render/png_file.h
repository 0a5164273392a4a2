#pragma once
// Screenshots on disk. Private to engine/render.

#include <SDL.h>

#include <string>

namespace engine {

/// Writes `surface` as a PNG file at `path`. The image is encoded in memory first and then
/// written with every write checked, so a full disk or a device that takes nothing is a failure
/// and not a silent empty file. Returns false with `problem` set.
bool WritePngFile(SDL_Surface* surface, const std::string& path, std::string& problem);

}  // namespace engine
