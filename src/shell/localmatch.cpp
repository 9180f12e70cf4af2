#include "shell/localmatch.h"

#include "demo/demorecord.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "online/onlinematch.h"
#include "platform/music.h"
#include "player/gamepad.h"

// A match played on this machine: its players' controls, the recording of them, and a
// host's joiners answered meanwhile.
class CLocalMatch : public CFrameSource {
  public:
    bool afterframe() override {
        demoframeend();
        // A host playing a match of its own still answers the machines that join it.
        if (online) online->service(0);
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
    playframes(local);
    setmusictrack(nullptr);
    demomatchend();
}
