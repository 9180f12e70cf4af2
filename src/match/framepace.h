#pragma once
// The match's pacing wait spent asleep. It ends at the same clock reading as the
// spinning wait (waitframeend): the first one at least FRAME_MS after the frame's
// start. It sleeps until just before the millisecond that reading falls in, and
// only spins for the last fraction of a millisecond.

#include <SDL.h>

// The clocks the sleeping wait reads; the game uses the system's, tests fake them.
struct CPaceClocks {
    Uint32 (*ticks)();               // the millisecond clock the frame's end is read on
    Uint64 (*micros)();              // a finer monotonic clock, microseconds
    void (*sleepuntil)(Uint64 when); // sleeps until micros() reads at least when
};

// SDL_GetTicks with the system's monotonic clock and an absolute sleep on it.
extern const CPaceClocks SYSTEM_PACECLOCKS;

// How long before the predicted tick the sleep ends, microseconds: enough for a
// thread to wake up late, short enough that the spin costs next to nothing.
#define PACE_SPINMICROS 250

// Remembers when the millisecond clock last turned over, measured on the fine clock,
// so the next frame's boundary can be slept up to closely.
class CFramePacer {
  public:
    explicit CFramePacer(const CPaceClocks& clocks) : clocks(clocks) {}
    // Waits until ticks reads at least FRAME_MS after t0 and returns that reading.
    Uint32 wait(Uint32 t0);

  private:
    // Micros at which ticks will first read target, or 0 when no turn-over is known
    // close enough to predict it.
    Uint64 predict(Uint32 target) const;

    CPaceClocks clocks;
    bool edgeknown = false; // a turn-over of the tick clock has been seen
    Uint32 edgetick = 0;    // the tick value it turned over to
    Uint64 edgemicros = 0;  // the fine clock at that moment (at most a reading early)
};
