#pragma once
// Fixtures of the effect tests: a solid sprite and screen-row inspection.

#include "gfx/sprite.h"
#include "gfx/video.h"
#include "support/testsupport.h"

#include <string>

// Gives sprite a w x h white image in the screen's format.
inline void makesprite(CSprite& sprite, int w, int h) {
    testvideo();
    SDL_Surface* plain = makesurface(w, h, 24, 255, 255, 255);
    sprite.free();
    sprite.surface = SDL_DisplayFormat(plain);
    SDL_FreeSurface(plain);
    sprite.rect.w = static_cast<Uint16>(w);
    sprite.rect.h = static_cast<Uint16>(h);
}

inline void clearscreen() {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
}

// The white column spans of one screen row, as "[a,b] [c,d]".
inline std::string whitespans(int y) {
    std::string spans;
    int start = -1;
    for (int x = 0; x <= SCREEN_WIDTH; x++) {
        Uint8 r = 0, g = 0, b = 0;
        if (x < SCREEN_WIDTH) readrgb(screen, x, y, r, g, b);
        const bool white = r == 255 && g == 255 && b == 255;
        if (white && start < 0) start = x;
        if (!white && start >= 0) {
            if (!spans.empty()) spans += " ";
            spans += "[" + std::to_string(start) + "," + std::to_string(x - 1) + "]";
            start = -1;
        }
    }
    return spans;
}
