// Level files: CMap::loadmap on arbitrary bytes, then every cell looked up and the
// level drawn with a real tileset, so a tile index the loader let through shows up.

#include "fuzzsupport.h"

#include "level/map.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

static SDL_Surface* canvas; // the level is drawn here; made once by the initializer

// A tileset image with every tile present and a type file using all three types.
static void loadfixedtileset() {
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 12 * TILE_SIZE, 8 * TILE_SIZE, 24,
                                              0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (!image) abort();
    for (int t = 0; t < TILE_COUNT; t++) {
        SDL_Rect r = {static_cast<Sint16>(t % 12 * TILE_SIZE),
                      static_cast<Sint16>(t / 12 * TILE_SIZE), TILE_SIZE, TILE_SIZE};
        SDL_FillRect(image, &r, SDL_MapRGB(image->format, t * 2, 255 - t, t % 3 ? 0 : 255));
    }
    std::string imagepath = fuzzfile("tileset.bmp", nullptr, 0);
    if (SDL_SaveBMP(image, imagepath.c_str()) < 0) abort();
    SDL_FreeSurface(image);

    std::vector<uint8_t> types(4 * TILE_COUNT, 0);
    for (int t = 0; t < TILE_COUNT; t++)
        types[4 * t] = static_cast<uint8_t>(t % 3);
    std::string typepath = fuzzfile("types.tls", types.data(), types.size());
    map.loadtileset(typepath.c_str(), imagepath.c_str());
    if (!map.tileset) abort(); // the fixture itself must load, or nothing is drawn
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzvideo();
    loadfixedtileset();
    canvas = fuzzcanvas();
    if (!canvas) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    map.loadmap(fuzzfile("level.map", data, size).c_str());
    // The motion code trusts tiletype with any cell of the grid.
    fuzztouchmap(canvas);
    return 0;
}
