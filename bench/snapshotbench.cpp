// What stepping back in time costs: saving and restoring a match snapshot of a busy
// match (four computer players, 40 effects), and one unseen frame step of it.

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

#include <benchmark/benchmark.h>

namespace {

// A chicken-mode match after a few hundred frames, topped up to 40 effects.
void busymatch() {
    numplayers = 4;
    numcpus = 4;
    currentmodeindex = 3;
    currentmode = gamemodes[currentmodeindex];
    seedrandom(1);
    setupmatch();
    for (int i = 0; i < 300; i++)
        stepframe(0);
    while (eyecandy.count < 40) {
        const int x = randomnumber() % SCREEN_WIDTH;
        if (eyecandy.count % 2)
            eyecandy.add(new CEyecandyText(&font0, x, 300, "killingspree", -4.0f));
        else
            eyecandy.add(new CEyecandyCorpse(&spr_player[POSE_DEAD], static_cast<float>(x),
                                             static_cast<float>(randomnumber() % 200)));
    }
}

void BM_snapshotsave(benchmark::State& state) {
    busymatch();
    CMatchSnapshot snap;
    for (auto _ : state)
        snap.save();
    state.counters["effects"] = static_cast<double>(eyecandy.count);
    cleanupmatch();
}

void BM_snapshotrestore(benchmark::State& state) {
    busymatch();
    CMatchSnapshot snap;
    snap.save();
    for (auto _ : state)
        snap.restore();
    state.counters["effects"] = static_cast<double>(eyecandy.count);
    cleanupmatch();
}

// One frame simulated again during a rollback: restore, step, save the next frame's
// state; every iteration starts from the same busy state.
void BM_resimulatedframe(benchmark::State& state) {
    busymatch();
    CMatchSnapshot start, next;
    start.save();
    for (auto _ : state) {
        start.restore();
        stepframe(0);
        next.save();
    }
    cleanupmatch();
}

} // namespace

BENCHMARK(BM_snapshotsave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_snapshotrestore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_resimulatedframe)->Unit(benchmark::kMicrosecond);
