#include "shell/localmatch.h"

#include "demo/demorecord.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "online/onlinematch.h"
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

void runmatch() {
    opengamepads(); // finds pads plugged in since the last match
    demomatchstart();
    setupmatch();
    CLocalMatch local;
    playframes(local);
    demomatchend();
}
