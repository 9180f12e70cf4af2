#pragma once
// How sdl12-compat scales the 640x480 frame onto a larger window or screen.

// Asks for sharp nearest-neighbour scaling (also in full-screen mode, which would blur
// the frame otherwise) and, when scale is 1..4, for a window scale times as large;
// 0 leaves the window size alone. Settings the player made in the environment win.
// Must run before SDL starts and before any thread does (see FSOUND_Preload).
void setwindowscale(int scale);
// The largest factor up to scale at which a frame of framewidth x frameheight pixels
// fits a desktop of desktopwidth x desktopheight; 1 at least, scale itself when the
// desktop's size is not known (0).
int fittingscale(int scale, int framewidth, int frameheight, int desktopwidth, int desktopheight);
// Lowers the factor setwindowscale asked for to the largest that fits the desktop,
// saying so in one log line. Must run after SDL starts and before the first video mode.
void fitwindowscale(int framewidth, int frameheight, int desktopwidth, int desktopheight);
