#pragma once
// A frame of the match as far as its state goes, with no screen: the simulated frame and
// what its drawing changes (the players' images advance, the score lines raise topscore).
// A match stepped this way reaches the same checksums as one that is drawn every frame,
// so a frame can be simulated again, unseen, when history is rewritten.

#include "match/controls.h"

// simulateframe(controls), then the state changes matchdraw would make.
void stepframe(CFrameControls controls);
// The state changes of matchdraw alone.
void drawstate();
