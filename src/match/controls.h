#pragma once
// Reading this machine's keys, mouse and pads into the record of a frame
// (player/framecontrols.h), and counting and recording the records a match is given.

#include "gfx/resources.h"
#include "player/framecontrols.h"

#include <SDL.h>

#include <cstdint>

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
