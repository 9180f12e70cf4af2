#pragma once
// The one 640x480, 16-bit video surface that every draw targets.

#include <SDL.h>

#define SCREEN_WIDTH 640  // pixels
#define SCREEN_HEIGHT 480 // pixels

extern SDL_Surface* screen; // set by initvideo, replaced by setvideomode

// Starts SDL's video part and opens the window; logs its progress. True on success.
bool initvideo(int width, int height, bool fullscreen);
// Reopens the video mode with the given full-screen flag and returns the new screen.
// When that mode cannot be opened, the previous mode (its size and full-screen flag)
// is reopened into screen and null is returned: screen never goes missing through
// this call, and screen->flags tells which mode the player really has. Prints nothing.
SDL_Surface* setvideomode(int width, int height, bool fullscreen);
