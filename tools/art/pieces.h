#pragma once
// The game's sprite images, each drawn from code at 90 pixels per world unit (the camera shows
// 8 units in a 720-pixel window), so at the default window they appear pixel for pixel.

#include <string>
#include <vector>

#include "tools/art/canvas.h"

namespace art {

constexpr float kPixelsPerUnit = 90;

/// One image: its sprite name (sprites/NAME.png) and its pixels.
struct Piece {
  std::string name;
  Canvas canvas;
};

/// Shared colours, so every piece belongs to one look.
namespace palette {
inline const Rgba ink = Rgba::Bytes(38, 30, 48);  // outlines
inline const Rgba white = Rgba::Bytes(255, 255, 255);
inline const Rgba steel = Rgba::Bytes(214, 220, 228);
inline const Rgba steelShade = Rgba::Bytes(138, 148, 164);
inline const Rgba danger = Rgba::Bytes(222, 40, 58);
inline const Rgba grass = Rgba::Bytes(104, 190, 72);
inline const Rgba grassDark = Rgba::Bytes(62, 140, 56);
inline const Rgba dirt = Rgba::Bytes(150, 98, 58);
inline const Rgba dirtDark = Rgba::Bytes(112, 70, 42);
inline const Rgba stone = Rgba::Bytes(134, 144, 164);
inline const Rgba stoneLight = Rgba::Bytes(172, 182, 200);
inline const Rgba stoneDark = Rgba::Bytes(96, 104, 124);
inline const Rgba wood = Rgba::Bytes(168, 108, 60);
inline const Rgba woodDark = Rgba::Bytes(120, 74, 40);
inline const Rgba goalGreen = Rgba::Bytes(46, 204, 113);
inline const Rgba light = Rgba::Bytes(255, 236, 150);
}  // namespace palette

std::vector<Piece> CharacterPieces();  // the player's walk strip
std::vector<Piece> TilePieces();       // blocks, doors and platforms
std::vector<Piece> WorldTilePieces();  // each world's soil, cap and wall
std::vector<Piece> WorldScenePieces(); // each world's sky and backdrop
std::vector<Piece> HazardPieces();     // spikes, saws, balls and the like
std::vector<Piece> ScenePieces();      // goal, portal, signs, pads

/// Every piece, in a fixed order.
std::vector<Piece> AllPieces();

}  // namespace art
