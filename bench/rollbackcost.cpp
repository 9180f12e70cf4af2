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
