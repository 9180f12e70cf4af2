#include "gfx/video.h"

#include "gfx/windowicon.h"
#include "platform/logstream.h"
#include "platform/xconnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

SDL_Surface* screen = nullptr; // the window's surface; set by initvideo and setvideomode

#define VIDEO_BPP 16 // bits per pixel of every mode the game opens

static Uint32 modeflags(bool fullscreen) {
    return fullscreen ? SDL_FULLSCREEN : 0;
}

// SDL falls back to a driver without a window when no display can be opened; the game
// would then wait unseen for a key. Such a driver is used only when asked for by name.
static bool windowlessdriver() {
    const char* asked = getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return false;
    char name[32] = "";
    if (!SDL_VideoDriverName(name, sizeof name)) return false;
    for (const char* windowless : {"offscreen", "dummy", "evdev"})
        if (strcmp(name, windowless) == 0) return true;
    return false;
}

void setvideoenvironment() {
    // The frame is a software surface: show it without OpenGL, which on machines
    // without a graphics driver costs a core and tens of megabytes for nothing.
    // A player's own settings of these win.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    // The game reads keys, never composed text, yet opening the X input method parses
    // the locale's whole compose table: a fifth of the start-up on a UTF-8 locale.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
}

bool initvideo(int width, int height, bool fullscreen,
               void (*fitdesktop)(int width, int height, int desktopwidth, int desktopheight)) {
    printf("init SDL\n");
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        logfatal("Couldn't initialize SDL: %s", SDL_GetError());
        return false;
    }
    if (windowlessdriver()) {
        logfatal("Couldn't initialize SDL: no display to open a window on");
        SDL_Quit();
        return false;
    }
    setwindowicon(WINDOW_ICON_FILE);
    // Before the first mode, SDL's current size is the desktop's.
    const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
    if (fitdesktop && desktop) fitdesktop(width, height, desktop->current_w, desktop->current_h);

    screen = SDL_SetVideoMode(width, height, VIDEO_BPP, modeflags(fullscreen));
    if (!screen) {
        logfatal("Couldn't set video mode %dx%d: %s", width, height, SDL_GetError());
        return false;
    }
    catchxconnectionloss();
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
    if (!screen) logfatal("Couldn't set video mode %dx%d: %s", oldwidth, oldheight, SDL_GetError());
    return nullptr;
}

void closevideo() {
    SDL_Quit();
    screen = nullptr;
}
