#pragma once
// One match: set-up, the frame and leaving.

#include "core/bounce.h"

#include "match/controls.h"

#include <SDL.h>

extern float realfps; // rate of the previous frame including its wait
extern float flipfps; // rate of the previous frame up to the end of its flip

#define FRAME_MS 16 // shortest frame of a match, milliseconds

// Frames per second of a frame that lasted elapsed milliseconds; a frame that ended
// within the millisecond it began counts as 1 ms.
float framerate(Uint32 elapsed);

// Deletes the players and empties the effect container.
void cleanupmatch();
// Ends whatever is left of a match and puts every part of the match state with a start
// back to it (match/matchstate.h), and the frame rates and pause as a new match shows them.
// setupmatch begins with it; tests and benchmarks call it to start from the same state.
void resetmatch();

// Creates the players of the chosen slots, starts the mode, scatters the clouds.
void setupmatch();
// The game logic of one frame: steps after the input up to the mode's update,
// that is moveplayers and then settleframe, with the controls gathered for it.
void matchupdate();
// The same with the given controls: the players read nothing else.
void simulateframe(CFrameControls controls);
// Every player reads its controls and moves, ending with its tile collision.
void moveplayers();
// Contact between players, the bounce, the effects and the mode's update. A stomp can
// delete players and shift the later entries of players down, so the pair loop reads
// players.count and the entries afresh after every contact and keeps no player pointer
// across a collideplayers call.
void settleframe();
// The drawing of one frame, up to (not including) the flip.
void matchdraw(Uint32 t0);
// The same picture of a frame whose drawing's state changes were already made (see
// drawstate): it changes nothing in the match.
void drawmatchstate(Uint32 t0);
// Busy-waits on the given clock until at least FRAME_MS have passed since t0;
// returns the clock value at which the frame ended.
Uint32 waitframeend(Uint32 t0, Uint32 (*clock)());
