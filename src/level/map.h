#pragma once
// The current level: 20x15 tile indices, the tile types and the tileset image.

#include <SDL.h>
#include <cstdint>

class CSprite;

enum { TILE_PASSABLE = 0, TILE_BLOCKING = 1, TILE_PLATFORM = 2 };

#define MAP_COLUMNS 20
#define MAP_ROWS 15
#define TILE_SIZE 32                // pixels
#define PER_TILE (1.0f / TILE_SIZE) // 0.03125: a float pixel value times this is its tile
#define TILE_COUNT 96               // tiles in the tileset image
#define TILE_EMPTY 96               // the tile index of an empty cell

class CMap {
  public:
    ~CMap();

    void loadtileset(const char* typefile, const char* imagefile);
    void cleartileset();
    void loadmap(const char* path);
    void clearmap();
    void drawmap(SDL_Surface* target);
    void predraw(CSprite& background, CSprite& target);

    // Tile type of a cell; cells outside the grid are passable.
    int32_t tiletype(int column, int row) const {
        if (column < 0 || column >= MAP_COLUMNS || row < 0 || row >= MAP_ROWS) return TILE_PASSABLE;
        return tiletypes[tiles[column * MAP_ROWS + row]];
    }

    int32_t tiles[MAP_COLUMNS * MAP_ROWS]; // column by column: cell (c, r) is element c*15 + r
    int32_t tiletypes[TILE_COUNT + 1];     // by tile index; entry 96 (empty) is always passable
    SDL_Surface* tileset = nullptr;        // owned
    SDL_Rect srcrect;
    SDL_Rect dstrect;
};

extern CMap map; // the level being played and shown in the menu
