#include "gfx/showframe.h"

#include "gfx/present.h"

#include <cstring>
#include <vector>

static std::vector<Uint8> lastshown;       // pixels of the last frame flipped here
static SDL_Surface* lastsurface = nullptr; // the surface they came from
static int lastw = 0, lasth = 0, lastpitch = 0;
static bool mustflip = true; // set by forceflip, cleared by the next flip

bool flipifchanged(SDL_Surface* surface) {
    if (!surface) return false;
    size_t bytes = static_cast<size_t>(surface->h) * surface->pitch;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) {
        showscreen(surface); // flipped, as the surface could not be read
        mustflip = true;     // nothing could be compared, so nothing is known to be shown
        return true;
    }
    bool same = !mustflip && surface == lastsurface && surface->w == lastw && surface->h == lasth &&
                surface->pitch == lastpitch && lastshown.size() == bytes &&
                std::memcmp(lastshown.data(), surface->pixels, bytes) == 0;
    if (!same) {
        lastshown.assign(static_cast<const Uint8*>(surface->pixels),
                         static_cast<const Uint8*>(surface->pixels) + bytes);
        lastsurface = surface;
        lastw = surface->w;
        lasth = surface->h;
        lastpitch = surface->pitch;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (same) return false;
    showscreen(surface);
    mustflip = false;
    return true;
}

void forceflip() {
    mustflip = true;
    forgetshownscreen();
}

bool flipdue() {
    return mustflip;
}
