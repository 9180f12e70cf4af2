#pragma once
// Showing the screen surface in the window. Under sdl12-compat a flip converts the
// 16-bit screen to a 32-bit texture, clears the window's surface and copies the texture
// onto it: three passes over the frame where one will do. Where the window shows the
// screen one to one, the frame is converted straight into the window's surface with
// the very colours SDL's conversion gives; anywhere else (a scaled or full-screen
// window, another SDL, BOPFRAY_PRESENT=sdl) it is SDL_Flip. Only the pieces of rows that
// changed since the last frame shown are converted again, so after a flip made elsewhere
// (the loading screen's) forgetshownscreen must come before the next showscreen.

#include <SDL.h>

#include <vector>

// Shows surface, the video surface, in the window.
void showscreen(SDL_Surface* surface);
// Makes the next showscreen convert the whole frame: the window's surface may be new (the
// video mode was set again) or hold what something else drew.
void forgetshownscreen();
// True when the last showscreen went straight to the window's surface.
bool showscreendirect();
// A copy of what the window's own surface holds (w x h pixels of 32 bits) under
// sdl12-compat; false where it cannot be read.
bool windowframe(std::vector<Uint32>& pixels, int& w, int& h);
