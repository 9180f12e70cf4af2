#pragma once
// How sdl12-compat scales the 640x480 frame onto a larger window or screen.

// Asks for sharp nearest-neighbour scaling (also in full-screen mode, which would blur
// the frame otherwise) and, when scale is 1..4, for a window scale times as large;
// 0 leaves the window size alone. Settings the player made in the environment win.
// Must run before SDL starts and before any thread does (see FSOUND_Preload).
void setwindowscale(int scale);
