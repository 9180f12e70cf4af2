#pragma once
// Showing a frame only when it changed: a screen that holds exactly the picture shown
// last needs no flip, which is most of an idle menu's cost (the flip converts and
// sends the whole window every time).

#include <SDL.h>

// Flips surface unless it holds the same pixels, size and format as at the last
// flip this function made and no repaint was asked for since. True when it flipped.
bool flipifchanged(SDL_Surface* surface);
// Makes the next flipifchanged flip whatever the screen holds: for a window that was
// uncovered, or after something else drew to the window.
void forceflip();
// True from forceflip until the next flip: a frame is owed to the window.
bool flipdue();
