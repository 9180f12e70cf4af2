#pragma once
// Where each piece lives in the 96-tile set. The level builder picks among these.

#include "level/map.h"
#include "sources.h"

// Neighbour bits of a 16-piece terrain: which sides join more ground.
enum { JOIN_UP = 1, JOIN_RIGHT = 2, JOIN_DOWN = 4, JOIN_LEFT = 8 };
// Neighbour bits of a 4-piece row (ledges, bushes, fences).
enum { ROW_RIGHT = 1, ROW_LEFT = 2 };

enum {
    TILE_EARTH = 0,      // 16 pieces by JOIN_ bits
    TILE_EARTHFILL = 16, // 2 more fully enclosed earth pieces
    TILE_ROCK = 18,      // 16 pieces by JOIN_ bits
    TILE_ROCKFILL = 34,  // 2 more fully enclosed rock pieces
    TILE_BLOCK = 36,     // 2 stone block variants
    TILE_BRICK = 38,     // capped (nothing above), plain, plain variant
    TILE_CRATE = 41,
    TILE_PLANK = 42,  // 4 pieces by ROW_ bits
    TILE_BRIDGE = 46, // 4 pieces by ROW_ bits
    TILE_LEDGE = 50,  // 4 pieces by ROW_ bits
    TILE_FLOWER = 54, // 3 variants
    TILE_TUFT = 57,   // 2 variants
    TILE_BUSH = 59,   // 4 pieces by ROW_ bits
    TILE_MUSHROOM = 63,
    TILE_PEBBLE = 64,
    TILE_SIGNRIGHT = 65,
    TILE_SIGNLEFT = 66,
    TILE_FENCE = 67, // 4 pieces by ROW_ bits
    TILE_VINE = 71,  // hanging on, and its lower end
    TILE_USED = 73,  // tiles from here on are left empty
};
static_assert(TILE_USED <= TILE_COUNT, "the pieces fit the tileset");

// Draws the 384x256 tileset and fills types with the 96 tile types.
CImage maketileset(const CSources& src, int types[TILE_COUNT]);
