#pragma once
// Seeded, changing controls for the slots one machine owns, so that the other machines'
// guesses of them miss and their matches go back and simulate again. Each slot holds a
// choice of keys for a run of a few frames, then draws the next; for a computer slot
// only the jump key counts (it makes the player jump), a human slot's left and right
// count too.

#include "match/controls.h"

#include <cstdint>

class CRestlessKeys {
  public:
    // owned: the control bits of the machine's slots.
    CRestlessKeys(uint32_t seed, CFrameControls owned);
    // The controls of the next frame.
    CFrameControls next();

  private:
    uint32_t draw(); // the next number of the seeded source

    uint64_t state;
    CFrameControls owned;
    CFrameControls held = 0;          // the keys held now, every slot
    uint32_t left[PLAYER_SLOTS] = {}; // frames before each slot draws again
};
