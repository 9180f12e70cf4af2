#pragma once
// The one frame loop every match is played in: a local match, a demo played back (at the
// match's pace or, timed, as fast as it goes) and an online match. They differ only in
// their frame source: where each frame's controls come from and what follows a frame.
// Events, pausing, drawing, the flip, the pacing wait and the frame rates are the loop's.

#include "match/controls.h"

#include <SDL.h>

// What ended a frame or the loop.
enum {
    FRAMES_PLAY,    // the frame was played (or stood still, paused); the loop goes on
    FRAMES_ENDED,   // the source has no frame left
    FRAMES_MENU,    // ESC or a pad's Back button: the match was left for the menu
    FRAMES_QUIT,    // the window's close request or a quit signal: the game ends
    FRAMES_RESULTS, // Return or a pad's button 0 after the result: the match was left for
                    // its results (only a source that offers them)
};

// Where a match's frames come from. The loop asks it in this order every frame:
// step (unless paused), draw (unless paused), afterframe.
class CFrameSource {
  public:
    virtual ~CFrameSource() = default;
    // Whether P, a pad's Start and the loss of focus pause: not in a match across machines.
    virtual bool pauses() const { return true; }
    // Whether Return and a pad's button 0 leave a decided match for its results screen.
    virtual bool offersresults() const { return false; }
    // Whether each frame lasts at least FRAME_MS; a timed demo runs its frames back to back.
    virtual bool paced() const { return true; }
    // The controls of the frame about to be simulated: this machine's players by default.
    virtual CFrameControls controls() { return readcontrols(); }
    // Moves the match on by one frame: simulates controls() after counting them. False
    // when there is no frame left; the frame is then not drawn and the loop ends.
    virtual bool step();
    // The frame's picture, up to the flip; t0 is the frame's start.
    virtual void draw(Uint32 t0);
    // After every frame, paused or not, before its wait. False ends the loop after the wait.
    virtual bool afterframe() { return true; }
};

// The events of one frame, all read here: ESC and a pad's Back leave for the menu, the
// close request and a quit signal end the game, F1 shows the frame rates, and P, a pad's
// Start and the loss of focus pause when canpause, and with results Return and a pad's
// button 0 leave a decided match for its results. FRAMES_PLAY when the match goes on.
// An event after the one that leaves stays queued for the screen that follows.
int frameevents(bool canpause, bool results = false);
// One frame without its pacing wait: events, then (unless paused) the source's step and
// draw, and the flip. On leaving it clears the match and sets gamestate (GS_MENU or
// GS_QUIT) and returns FRAMES_MENU or FRAMES_QUIT (FRAMES_RESULTS with GS_MENU, for the
// source's caller to show them); FRAMES_ENDED when the source ended.
int playframe(CFrameSource& source, Uint32 t0);
// Plays frames until the source ends or the match is left; returns how (not FRAMES_PLAY).
// A paced source waits out each frame asleep, or spinning with --busy-wait.
int playframes(CFrameSource& source);

// One frame of a local match without its pacing wait or what follows it (recording,
// answering joiners): see playframe. t0 is the frame's start. False when it was left.
bool matchframe(Uint32 t0);
