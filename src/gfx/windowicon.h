#pragma once
// The picture the desktop shows for the game's window.

// The window icon: slot 1's standing critter, the same art as the desktop icon.
#define WINDOW_ICON_FILE "gfx/m1/p_standing_r.bmp"

// Gives the window the icon in path, magenta transparent. Must run after SDL's video
// part has started and before the video mode is set. Silent: a missing or broken
// file leaves the desktop's default icon, and loading reports the file itself.
void setwindowicon(const char* path);
