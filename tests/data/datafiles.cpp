/*
 * Turns generated files into plain integers the tests can compare: images are converted to one
 * fixed 32-bit layout, which pixelat() relies on, and byte strings are read as little-endian
 * words.
 */
#include "datafiles.h"

#include "platform/dirsearch.h"

SDL_Surface* loaddataimage(const std::string& relative) {
    SDL_Surface* raw = SDL_LoadBMP((std::string(BOPFRAY_DATA_DIR) + "/" + relative).c_str());
    if (!raw) return nullptr;
    // This 1x1 surface only lends its pixel format to the conversion; its alpha mask is 0.
    SDL_Surface* fmt = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_Surface* s = SDL_ConvertSurface(raw, fmt->format, SDL_SWSURFACE);
    SDL_FreeSurface(fmt);
    SDL_FreeSurface(raw);
    return s;
}

Uint32 pixelat(SDL_Surface* s, int x, int y) {
    // The pitch counts bytes, padding included, so the row is found before the cast to 32-bit
    // pixels.
    return ((Uint32*)((Uint8*)s->pixels + y * s->pitch))[x];
}

Uint32 rgbvalue(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) {
    return SDL_MapRGB(s->format, r, g, b);
}

std::vector<int> int32values(const std::string& bytes) {
    std::vector<int> v;
    // An incomplete tail is dropped: 10 bytes give two values.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const unsigned char* p = (const unsigned char*)bytes.data() + i;
        v.push_back((int)((unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 |
                          (unsigned)p[3] << 24));
    }
    return v;
}

std::vector<std::string> filesin(const std::string& dir, const std::string& suffix) {
    return findfiles(dir.c_str(), suffix.c_str());
}
