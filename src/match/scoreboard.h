#pragma once
// The text over the playfield: score lines, the result list and the frame-rate line.

#include <SDL.h>

extern int topscore;  // highest score seen this match; reset to 1 at match start

void drawscoreboard(Uint32 t0, float realfps, float flipfps);
