// Tile-type files: CMap::loadtileset on arbitrary type-file bytes with a small fixed
// tileset image (or, for inputs of odd length, a missing one), then a level using
// every tile index looked up and drawn.

#include "fuzzsupport.h"

#include "level/map.h"

#include <cstdint>
#include <cstdlib>

static std::string imagepath;   // a 3x2-tile image: most tiles lie outside it
static std::string missingpath; // an image path that never exists
static SDL_Surface* canvas;     // the level is drawn here

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzvideo();
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 3 * TILE_SIZE, 2 * TILE_SIZE, 24,
                                              0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (!image) abort();
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 0, 255));
    SDL_Rect r = {8, 8, 60, 40};
    SDL_FillRect(image, &r, SDL_MapRGB(image->format, 40, 160, 60));
    imagepath = fuzzfile("tileset.bmp", nullptr, 0);
    if (SDL_SaveBMP(image, imagepath.c_str()) < 0) abort();
    SDL_FreeSurface(image);
    missingpath = fuzzmissing("tileset.bmp");
    canvas = fuzzcanvas();
    if (!canvas) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader ignores bytes past the 96 types, so the length's parity is free to
    // choose the image without changing what the type part means.
    const std::string& image = size % 2 ? missingpath : imagepath;
    map.loadtileset(fuzzfile("tileset.tls", data, size).c_str(), image.c_str());
    for (int i = 0; i < MAP_COLUMNS * MAP_ROWS; i++)
        map.tiles[i] = i % (TILE_EMPTY + 1);
    fuzztouchmap(canvas);
    return 0;
}
