#include "gfx/video.h"

#include <cstdio>
#include <cstdlib>

SDL_Surface* screen = nullptr; // the window's surface; set by initvideo and setvideomode

#define VIDEO_BPP 16 // bits per pixel of every mode the game opens

static Uint32 modeflags(bool fullscreen) {
    return fullscreen ? SDL_FULLSCREEN : 0;
}

bool initvideo(int width, int height, bool fullscreen) {
    printf("init SDL\n");
    // The frame is a software surface: show it without OpenGL, which on machines
    // without a graphics driver costs a core and tens of megabytes for nothing.
    // A player's own settings of these win.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    // The game reads keys, never composed text, yet opening the X input method parses
    // the locale's whole compose table: a fifth of the start-up on a UTF-8 locale.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("Couldn't initialize SDL: %s\n", SDL_GetError());
        return false;
    }
    atexit(SDL_Quit);

    screen = SDL_SetVideoMode(width, height, VIDEO_BPP, modeflags(fullscreen));
    if (!screen) {
        printf("Couldn't set video mode %dx%d: %s\n", width, height, SDL_GetError());
        return false;
    }
    printf(" running @ %dx%d %dbpp (done)\n", width, height, screen->format->BitsPerPixel);
    return true;
}

SDL_Surface* setvideomode(int width, int height, bool fullscreen) {
    // The old surface may be gone once SDL_SetVideoMode has been called, so the
    // mode to fall back to is noted first.
    bool hadscreen = screen != nullptr;
    int oldwidth = hadscreen ? screen->w : width;
    int oldheight = hadscreen ? screen->h : height;
    Uint32 oldflags = hadscreen ? (screen->flags & SDL_FULLSCREEN) : 0;

    SDL_Surface* opened = SDL_SetVideoMode(width, height, VIDEO_BPP, modeflags(fullscreen));
    if (opened) {
        screen = opened;
        return screen;
    }
    screen = hadscreen ? SDL_SetVideoMode(oldwidth, oldheight, VIDEO_BPP, oldflags) : nullptr;
    return nullptr;
}
