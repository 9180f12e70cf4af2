// Writes the golden demos of the tests: one match per game mode, each on its own
// level, with computer players and scripted "human" players whose inputs come from a
// generator of ours. Everything is fixed by the seeds below, so the same build and data
// always write the same files.
//
//   bopfray_demogen OUTDIR     (run in the data directory: the level ring scans maps/)
//
// Writes OUTDIR/<mode>.bfd and OUTDIR/expected.txt, one line "<mode>.bfd <final checksum>"
// per demo.

#include "gamesetup.h"

#include "core/rng.h"
#include "core/settings.h"
#include "demo/demoplay.h"
#include "demo/demorecord.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/controls.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "modes/mode.h"
#include "player/player.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 3 minutes 12 seconds at the match's 62.5 frames a second.
const uint32_t DEMO_FRAMES = 12000;

struct CGolden {
    const char* name;
    int mode; // into gamemodes
    int32_t limit;
    int numcpus; // of 4 players: the last numcpus slots are the computer's
    unsigned seed;
};

const CGolden GOLDEN[] = {
    {"frag", 0, 40, 2, 101},      {"time", 1, 180, 1, 202},  {"lives", 2, 20, 2, 303},
    {"chicken", 3, 6000, 3, 404}, {"nolimit", 4, 0, 2, 505},
};

// A scripted player: holds a run direction and presses jump for stretches of frames,
// half of the stretches toward the nearest other player. Its own generator, so the
// game's random sequence is not touched.
struct CScripted {
    uint32_t state = 1;
    uint32_t runleft = 0; // frames left of the current stretch
    uint8_t run = 0;      // CONTROL_LEFT, CONTROL_RIGHT or 0
    uint32_t jumpleft = 0;
    bool jump = false;

    uint32_t next(uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    }

    uint8_t controls(int slot) {
        if (runleft == 0) {
            runleft = 10 + next(110);
            const CPlayer* me = nullptr;
            for (int i = 0; i < players.count; i++)
                if (playerslot(players.list[i]) == slot) me = players.list[i];
            CPlayer* target = me ? const_cast<CPlayer*>(me)->nearestplayer() : nullptr;
            if (target && next(2) == 0)
                run = target->x > me->x ? CONTROL_RIGHT : CONTROL_LEFT;
            else
                run = static_cast<uint8_t>(next(3)); // none, left or right
        } else {
            runleft--;
        }
        if (jumpleft == 0) {
            jump = !jump && next(3) != 0;
            jumpleft = jump ? 3 + next(25) : 5 + next(60);
        } else {
            jumpleft--;
        }
        return static_cast<uint8_t>(run | (jump ? CONTROL_JUMP : 0));
    }
};

CScripted scripted[PLAYER_SLOTS]; // the scripted players of the demo being made
int scriptedslots = 0;            // how many slots, from the first, are scripted

CFrameControls scriptedcontrols() {
    CFrameControls c = 0;
    for (int slot = 0; slot < scriptedslots; slot++)
        c = static_cast<CFrameControls>(c | scripted[slot].controls(slot) << (CONTROL_BITS * slot));
    return c;
}

// A golden demo's match: the scripted controls, recorded, as fast as the frames go.
class CScriptedMatch : public CFrameSource {
  public:
    bool paced() const override { return false; }
    CFrameControls controls() override { return scriptedcontrols(); }
    bool afterframe() override {
        demoframeend();
        return matchframes < DEMO_FRAMES;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: bopfray_demogen OUTDIR  (run in the data directory)\n");
        return 2;
    }
    if (!benchstartgame()) return 1;
    soundon = false;
    std::vector<CMapListEntry*> levels;
    for (CMapListEntry* e = maplist.root; e; e = e->next == maplist.root ? nullptr : e->next)
        levels.push_back(e);

    const std::string listpath = std::string(argv[1]) + "/expected.txt";
    FILE* list = fopen(listpath.c_str(), "w");
    if (!list) {
        fprintf(stderr, "bopfray_demogen: cannot write %s\n", listpath.c_str());
        return 1;
    }
    fprintf(list, "# Golden demos and their final checksums; tools/regen-demos.sh writes them.\n");
    int status = 0;
    for (size_t i = 0; i < sizeof GOLDEN / sizeof GOLDEN[0]; i++) {
        const CGolden& g = GOLDEN[i];
        uselevel(levels[(i * 2) % levels.size()]);
        numplayers = PLAYER_SLOTS;
        numcpus = g.numcpus;
        currentmodeindex = g.mode;
        currentmode = gamemodes[g.mode];
        if (int32_t* limit = currentmode->limitfield()) *limit = g.limit;
        winnertimer = 0;
        scriptedslots = PLAYER_SLOTS - g.numcpus;
        for (int s = 0; s < PLAYER_SLOTS; s++)
            scripted[s] = CScripted{g.seed * 7919u + static_cast<uint32_t>(s) * 104729u};
        seedrandom(g.seed);

        const std::string path = std::string(argv[1]) + "/" + g.name + ".bfd";
        recordpath = path.c_str();
        demomatchstart();
        setupmatch();
        CScriptedMatch match;
        playframes(match);
        const uint64_t sum = matchchecksum();
        cleanupmatch();
        demomatchend();
        recordpath = nullptr;
        if (matchframes != DEMO_FRAMES) status = 1;
        fprintf(list, "%s.bfd %016llx\n", g.name, (unsigned long long)sum);
    }
    if (fclose(list) != 0) status = 1;
    benchstopgame();
    return status;
}
