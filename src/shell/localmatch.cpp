#include "shell/localmatch.h"

#include "core/bounce.h"
#include "core/settings.h"
#include "demo/demorecord.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "menu/menu.h"
#include "online/onlinematch.h"
#include "platform/music.h"
#include "player/gamepad.h"
#include "results/resultsscreen.h"

// A host playing a match of its own, or showing its results, still answers the machines
// that join it.
static void answerjoiners() {
    if (online) online->service(0);
}

// A match played on this machine: its players' controls, the recording of them, and a
// host's joiners answered meanwhile.
class CLocalMatch : public CFrameSource {
  public:
    bool offersresults() const override { return true; }
    void draw(Uint32 t0) override {
        matchdraw(t0);
        if (gameover) drawresultshint();
    }
    bool afterframe() override {
        demoframeend();
        answerjoiners();
        return true;
    }
};

// The match tracks, played in turn: each match starts the next one.
static const char* const MATCH_TRACKS[] = {"music/bounce.ogg", "music/scramble.ogg",
                                           "music/hopscotch.ogg"};
static unsigned matchesplayed; // local matches started since the game began

void runmatch() {
    opengamepads(); // finds pads plugged in since the last match
    demomatchstart();
    setupmatch();
    lowermusic(false); // a match starts unpaused
    setmusictrack(MATCH_TRACKS[matchesplayed++ % (sizeof MATCH_TRACKS / sizeof MATCH_TRACKS[0])]);
    CLocalMatch local;
    const int end = playframes(local);
    setmusictrack(nullptr);
    demomatchend();
    if (end != FRAMES_RESULTS) return;
    // The results stand until the players choose: the same match again, as the menu's
    // start makes it, or the menu.
    switch (runresults(answerjoiners)) {
    case RESULTS_REMATCH:
        startmatch();
        break;
    case RESULTS_QUIT:
        gamestate = GS_QUIT;
        break;
    default:
        gamestate = GS_MENU;
        break;
    }
}
