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

#include "gamesetup.h"

#include <benchmark/benchmark.h>

namespace {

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
