// What one step back in time costs an online match: a busy match (four computer players,
// 40 effects) is saved, then one rollback of depth 8 (the restore and eight frames
// simulated again, each saved) runs in onerollback, for callgrind to count
// (tools/bench.sh: --toggle-collect=onerollback). It also counts the heap allocations
// of one save and one restore, which should be none.

#include "core/rng.h"
#include "core/settings.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/snapshot.h"
#include "modes/mode.h"
#include "player/player.h"

#include "gamesetup.h"
#include "support/allocationcount.h"

#include <cstdio>

static const int DEPTH = 8; // frames simulated again

static CMatchSnapshot start;
static CMatchSnapshot ring[DEPTH];

// A chicken-mode match after a few hundred frames, topped up to 40 effects.
static void busymatch() {
    numplayers = 4;
    numcpus = 4;
    currentmodeindex = 3;
    currentmode = gamemodes[currentmodeindex];
    seedrandom(1);
    setupmatch();
    for (int i = 0; i < 300; i++)
        stepframe(0);
    unsigned spread = 12345; // places for the added effects, apart from the match's numbers
    while (eyecandy.count < 40) {
        spread = spread * 1103515245u + 12345u;
        const int x = static_cast<int>(spread >> 8) % SCREEN_WIDTH;
        if (eyecandy.count % 2)
            eyecandy.add(new CEyecandyText(&font0, x, 300, "killingspree", -4.0f));
        else
            eyecandy.add(new CEyecandyCorpse(&spr_player[POSE_DEAD], static_cast<float>(x),
                                             static_cast<float>((spread >> 4) % 200)));
    }
}

static void rollback() {
    start.restore();
    for (int i = 0; i < DEPTH; i++) {
        stepframe(0);
        ring[i].save();
    }
}

// The one call callgrind counts.
extern "C" __attribute__((noinline)) void onerollback() {
    rollback();
}

int main() {
    if (!benchstartgame()) return 1;
    busymatch();
    start.save();
    rollback(); // first calls resolve their library symbols; the counted one is like any later
    onerollback();

    CMatchSnapshot snap;
    snap.save();
    startcountingallocations();
    snap.save();
    const long saving = stopcountingallocations();
    startcountingallocations();
    snap.restore();
    const long restoring = stopcountingallocations();
    printf("effects %d, players %d\n", eyecandy.count, players.count);
    printf("heap allocations: save %ld, restore %ld\n", saving, restoring);
    cleanupmatch();
    benchstopgame();
    return 0;
}
