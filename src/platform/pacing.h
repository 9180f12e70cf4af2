#pragma once
// The clock and the sleep the match's pacing waits on; a seam, since a browser page
// must sleep through its event loop instead of blocking.

#include <SDL.h>

// The system's monotonic clock, microseconds.
Uint64 monotonicmicros();
// Sleeps until monotonicmicros() reads at least when (or about then: the pacing spins
// out the rest).
void sleepuntilmicros(Uint64 when);
