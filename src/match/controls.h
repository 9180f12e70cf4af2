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

#include "gfx/resources.h"

#include <SDL.h>

#include <cstdint>

class CPlayer;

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

// Told every counted record, in frame order; a demo being recorded sets it.
extern void (*controlrecorder)(CFrameControls controls);

// Records gathered since the program started: one per simulated frame.
extern uint32_t gatheredrecords;

// This machine's controls for a frame, from its keys, mouse and pads. With mouse control
// on, the mouse buttons first stand in for slot 4's keypad keys. In a local match (owned
// null) every player's slot is read from that player's keys and pad. Online, the slots
// are the bits of *owned and the i-th of them (lowest slot first) plays with key set i
// and pad i, so a machine that owns slot 3 alone plays it with the first key set and pad.
CFrameControls readcontrols(const CFrameControls* owned = nullptr);
// Moves the controls of each key set and pad (CONTROL_ bits of set i) to the owned slots.
CFrameControls movetoslots(CFrameControls owned, const uint8_t* sets);
// Counts the record of a frame about to be simulated and hands it to controlrecorder.
CFrameControls countcontrols(CFrameControls controls);
// Sets the keypad keys of slot 4 from the mouse buttons (SDL_GetMouseState's mask).
void mousetokeypad(Uint8 buttons);
// Whether one of CONTROL_ is held for the player this frame: from the record of the
// frame being simulated, or from its key when no frame is.
bool controlheld(const CPlayer* player, int control);
