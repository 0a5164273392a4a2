/*
 * Gathers six sets of images into one list, moving each piece, in listed order.
 */
#include "tools/art/pieces.h"

namespace art {

std::vector<Piece> AllPieces() {
  std::vector<Piece> all;
  for (auto make : {CharacterPieces, TilePieces, WorldTilePieces, WorldScenePieces, HazardPieces, ScenePieces})
    for (Piece& p : make()) all.push_back(std::move(p));
  return all;
}

}  // namespace art
