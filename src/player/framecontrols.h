#pragma once
// The controls of one simulated frame: left, right and jump of every player slot,
// gathered once at the start of the frame. While a frame is simulated the players
// read only this record, so a match is a function of its settings, level, seed and
// the records of its frames; a demo replays them and a recorder stores them.
//
// The computer's steering is not part of the record: it is worked out inside the
// frame from the match state (after the players before it in the list have moved),
// so a replay computes it again and comes to the same. A computer slot's keys are
// still recorded, since a held jump key makes a computer player jump and bounce high.
// A frame that is not simulated (nothing moves) gathers no record.

#include <cstdint>

enum {
    CONTROL_LEFT = 1,
    CONTROL_RIGHT = 2,
    CONTROL_JUMP = 4,
    CONTROL_ALL = 7, // the bits of one slot
};

// Three bits per slot: CONTROL_ values of slot s at bit 3*s.
typedef uint16_t CFrameControls;
#define CONTROL_BITS 3
#define FRAMECONTROLS_MASK 0x0fff // every bit a frame record can hold

inline uint8_t slotcontrols(CFrameControls c, int slot) {
    return static_cast<uint8_t>(c >> (CONTROL_BITS * slot) & CONTROL_ALL);
}

// The record of the frame being simulated; null outside one, when the players read
// their keys directly (a single player moved on its own, as the tests do).
extern const CFrameControls* framecontrols;

// Whether the key with this code is held now (keystates); false for codes outside it.
bool keyheld(int32_t code);
