// The demo of an online match that went out of step: made from the confirmed controls,
// replayed here for its checksums, and written where --play finds it.
#include "online/onlinedesync.h"

#include "core/rng.h"
#include "demo/demo.h"
#include "gfx/resources.h"
#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "modes/mode.h"
#include "online/onlinematch.h"
#include "shell/settingsfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

static void nosound(FSOUND_SAMPLE* /*sample*/, int /*maker*/) {}

CDemo desyncdemo(const COnlineTerms& terms, const std::vector<CFrameControls>& frames) {
    CDemo demo;
    demo.settings = terms.header;
    demo.frames = frames;
    CSoundPlayer player = soundplayer;
    soundplayer = nosound;
    // The match counted the winner's countdown down: it starts again where it began.
    winnertimer = demo.settings.winnertimer;
    seedrandom(demo.settings.seed);
    setupmatch();
    demo.finalchecksum = matchchecksum();
    for (size_t f = 0; f < frames.size(); f++) {
        stepframe(frames[f]);
        demo.finalchecksum = matchchecksum();
        if ((f + 1) % DEMO_BLOCK_FRAMES == 0) demo.blocks.push_back(demo.finalchecksum);
    }
    soundplayer = player;
    return demo;
}

void desyncdemopath(int64_t frame, char* path, size_t pathsize) {
    std::string folder = settingspath();
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    for (size_t i = 1; i <= folder.size(); i++)
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    snprintf(path, pathsize, "%s/desync-%lld.bfd", folder.c_str(), static_cast<long long>(frame));
}

// A match out of step: each machine writes what it played, to be replayed with --play.
void writedesyncdemo() {
    char path[DEMO_PATHSIZE];
    desyncdemopath(online->desyncframe(), path, sizeof path);
    const CDemo demo = desyncdemo(online->terms(), online->confirmedcontrols());
    // An earlier match out of step at the same frame keeps its demo: this one takes
    // desync-FRAME-2.bfd and so on.
    char written[DEMO_PATHSIZE];
    char error[DEMO_ERRORSIZE];
    if (savenewdemo(path, 1, demo, written, sizeof written, error, sizeof error))
        printf("online: the match out of step is in %s (%u frames)\n", written,
               static_cast<unsigned>(demo.frames.size()));
    else
        printf("online: %s\n", error);
}
