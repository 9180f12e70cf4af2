#pragma once
// The state of the running match that effects, players, modes and the display read: the
// playfield's bounce after a stomp and the match's result. A leaf: it includes no game code.

#include <SDL.h>

extern int startplayercount; // players created at match start; the result list's length
extern bool gameover;        // set by the game mode when the match has a result
extern Uint16 yoffset;       // pixels the playfield is shifted down during a bounce
extern bool bouncing;
extern float bouncespeed;  // pixels per frame, upward
extern float bounceheight; // pixels

// Lifts the playfield (again) unless it is already far down.
void startbounce();
// One frame of the bounce: it slows, rises, falls and lands back at offset 0.
void advancebounce();
// The playfield at rest.
void resetbounce();
