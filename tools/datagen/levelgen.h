#pragma once
// Level files from the text grids: each character becomes a tile, with edge, corner
// and end pieces chosen from the neighbours.

#include "sources.h"
#include "tiles.h"

// The 300 tile indices of a grid, row by row from the top; false (reported) when the
// grid is malformed or leaves too little room for the players.
bool buildlevel(const CSources& src, const std::string& name, const CGrid& grid,
                const int types[TILE_COUNT], std::vector<int>& cells);
// Writes a level as 300 little-endian 32-bit values.
bool writelevel(const std::string& path, const std::vector<int>& cells);
