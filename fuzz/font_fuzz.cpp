// Font images: CFont::loadrw on arbitrary BMP bytes from memory, then every byte
// value drawn and measured at the screen's edges, loaded or not.

#include "fuzzsupport.h"

#include "gfx/font.h"
#include "gfx/video.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzvideo();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzbmpfits(data, size)) return -1;
    CFont font;
    font.loadrw(SDL_RWFromConstMem(data, static_cast<int>(size)), "fuzz");

    // Bytes 1..255 in one text (NUL ends it), then each on its own.
    char all[256];
    for (int i = 1; i < 256; i++)
        all[i - 1] = static_cast<char>(i);
    all[255] = '\0';
    // Unsigned: a wide image's advances add up past what an int holds.
    uint32_t sum = static_cast<uint32_t>(font.height()) + static_cast<uint32_t>(font.width(all));
    font.draw(0, 0, all);
    font.draw(-300, 7, all);
    font.draw(SCREEN_WIDTH - 3, SCREEN_HEIGHT - 2, all);
    font.drawf(5, 100, "%s|%u", all, static_cast<unsigned>(sum));
    for (int i = 1; i < 256; i++) {
        char one[2] = {static_cast<char>(i), '\0'};
        sum += static_cast<uint32_t>(font.width(one));
        font.draw(SCREEN_WIDTH, 200, one); // a pen exactly at the edge still draws
        font.draw(320, 240, one);
    }
    font.draw(10, 10, nullptr);
    fuzzsink = static_cast<int32_t>(sum);
    return 0;
}
