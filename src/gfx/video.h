#pragma once
// The one 640x480, 16-bit video surface that every draw targets.

#include <SDL.h>

#define SCREEN_WIDTH 640  // pixels
#define SCREEN_HEIGHT 480 // pixels

extern SDL_Surface* screen; // set by initvideo, replaced by setvideomode

// Sets the environment SDL's video reads (a player's own settings win). Call before
// initvideo and before any thread starts: see FSOUND_Preload.
void setvideoenvironment();
// Starts SDL's video part and opens the window; logs its progress. True on success.
// Without a display it fails: SDL's windowless drivers are taken only when
// SDL_VIDEODRIVER names one. fitdesktop, when given, learns the desktop's size in
// pixels after SDL starts and before the window opens, in time to choose its scale.
bool initvideo(int width, int height, bool fullscreen,
               void (*fitdesktop)(int width, int height, int desktopwidth,
                                  int desktopheight) = nullptr);
// Reopens the video mode with the given full-screen flag and returns the new screen.
// When that mode cannot be opened, the previous mode (its size and full-screen flag)
// is reopened into screen and null is returned: screen never goes missing through
// this call, and screen->flags tells which mode the player really has. Only when the
// previous mode cannot be reopened either is screen null, which the log says; the
// caller must then end the game without drawing.
SDL_Surface* setvideomode(int width, int height, bool fullscreen);
// Shuts SDL down at the end of the game. Not left to an exit handler: after a lost X
// connection Xlib exits by itself, and SDL's teardown would spin on the dead link.
void closevideo();
