#pragma once
// Pausing a match: P or a pad's Start button, or the window losing focus. While
// paused the frame stands still and "paused" is shown over it; sounds play out and the
// music steps back.

#include <SDL.h>

extern bool paused; // the running match stands still; cleared at every match start

// Acts on one match event: P and a pad's pause button toggle the pause, losing the
// input focus or being minimised pauses. True when the event was one of these.
bool pauseevent(const SDL_Event& event);
// Draws the "paused" text centred over the playfield.
void drawpaused();
