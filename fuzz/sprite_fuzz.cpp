// Sprite images: CSprite::load and loadcolorkeyed on an arbitrary BMP file, each
// drawn inside and across the screen's edges; a second load replaces a loaded image.

#include "fuzzsupport.h"

#include "gfx/sprite.h"
#include "gfx/video.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzvideo();
    return 0;
}

// Where a sprite is drawn: inside, across the top-left and bottom-right corners,
// and wholly off the screen.
static void drawaround(CSprite& sprite) {
    static const int SPOTS[][2] = {{0, 0},
                                   {-7, -9},
                                   {SCREEN_WIDTH - 5, SCREEN_HEIGHT - 3},
                                   {SCREEN_WIDTH + 10, 0},
                                   {-32768, 32767}};
    for (const auto& spot : SPOTS)
        sprite.draw(spot[0], spot[1]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzbmpfits(data, size)) return -1;
    std::string path = fuzzfile("sprite.bmp", data, size);
    CSprite plain;
    if (plain.load(path.c_str())) drawaround(plain);
    CSprite keyed;
    if (keyed.loadcolorkeyed(path.c_str(), 255, 0, 255)) drawaround(keyed);
    // Loading over a loaded sprite frees the old image first.
    if (plain.loadcolorkeyed(path.c_str(), 0, 0, 0)) drawaround(plain);
    return 0;
}
