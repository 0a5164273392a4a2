#pragma once
// PNG files: sprite pixels read on the common path without a general decoder, and screenshots
// written. Private to engine/render.

#include <SDL.h>

#include <string>

namespace engine {

/// The pixels (RGBA32) of a PNG file of the common kind: 8-bit RGBA, not interlaced, every chunk
/// whole. Decompressed in one pass, which is many times faster than the row-by-row general
/// decoder for the large, smooth backdrops. Null for anything else (another colour type or bit
/// depth, interlacing, damage of any kind): the general decoder then reads the file, with its
/// own error. The caller frees the surface.
SDL_Surface* DecodeCommonPng(const std::string& path);

/// The pixels (RGBA32) of any PNG file: the common kind as above, the rest through SDL_image
/// (loaded at the first such file). Null with `problem` set when the file cannot be read.
SDL_Surface* ReadPngFile(const std::string& path, std::string& problem);

/// Writes `surface` as a PNG file at `path`. The image is encoded in memory first and then
/// written with every write checked, so a full disk or a device that takes nothing is a failure
/// and not a silent empty file. Returns false with `problem` set.
bool WritePngFile(SDL_Surface* surface, const std::string& path, std::string& problem);

}  // namespace engine
