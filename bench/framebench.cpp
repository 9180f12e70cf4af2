// The work of one frame on the real 640x480 16-bit screen, flip included, pacing
// wait excluded: the floor (one full-screen blit and a flip), a match frame with
// four computer players and a busy effect container, and a menu frame.

#include "gamesetup.h"

#include "core/rng.h"
#include "core/settings.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "menu/menu.h"
#include "modes/mode.h"

#include <benchmark/benchmark.h>

namespace {

// Live effects kept in the container during a match frame: about what a brawl of
// four players with streak texts and corpses shows.
const int BENCH_EFFECTS = 40;

// Adds tossed texts and corpses until the container holds BENCH_EFFECTS effects.
void topupeffects() {
    while (eyecandy.count < BENCH_EFFECTS) {
        int x = randomnumber() % SCREEN_WIDTH;
        if (eyecandy.count % 2) {
            eyecandy.add(new CEyecandyText(&font0, x, 300 + randomnumber() % 100, "killingspree",
                                           -static_cast<float>(3 + randomnumber() % 5)));
        } else {
            CSprite* body = &spr_player[(randomnumber() % PLAYER_SLOTS) * POSE_COUNT + POSE_DEAD];
            eyecandy.add(new CEyecandyCorpse(body, static_cast<float>(x),
                                             static_cast<float>(randomnumber() % 200)));
        }
    }
}

void BM_floor(benchmark::State& state) {
    for (auto _ : state) {
        spr_levelbg.draw(0, 0);
        SDL_Flip(screen);
    }
}

// state.range(0) is the index of the game mode in menu order.
void BM_matchframe(benchmark::State& state) {
    numplayers = 4;
    numcpus = 4;
    currentmodeindex = static_cast<int>(state.range(0));
    currentmode = gamemodes[currentmodeindex];
    char name[MODE_TEXTSIZE];
    state.SetLabel(currentmode->menutext(name));
    seedrandom(1);
    setupmatch();
    long effects = 0;
    for (auto _ : state) {
        topupeffects();
        effects += eyecandy.count;
        if (!matchframe(SDL_GetTicks())) {
            state.SkipWithError("the match was left");
            break;
        }
    }
    state.counters["effects"] =
        benchmark::Counter(static_cast<double>(effects), benchmark::Counter::kAvgIterations);
    cleanupmatch();
}

// The state checksum of the same busy match: four players, 40 effects.
void BM_matchchecksum(benchmark::State& state) {
    numplayers = 4;
    numcpus = 4;
    currentmodeindex = 3;
    currentmode = gamemodes[currentmodeindex];
    seedrandom(1);
    setupmatch();
    topupeffects();
    matchupdate();
    topupeffects();
    uint64_t sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum ^= matchchecksum());
    state.counters["effects"] = static_cast<double>(eyecandy.count);
    cleanupmatch();
}

void BM_menuframe(benchmark::State& state) {
    CMenuRings rings(maplist);
    for (auto _ : state) {
        drawmenu();
        SDL_Flip(screen);
    }
}

} // namespace

BENCHMARK(BM_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_matchframe)->DenseRange(0, NUM_GAMEMODES - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_matchchecksum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_menuframe)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!benchstartgame()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchstopgame();
    return 0;
}
