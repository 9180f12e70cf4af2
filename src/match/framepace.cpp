#include "match/framepace.h"

#include "match/match.h"
#include "platform/pacing.h"

// A seen turn-over predicts later ones for this long (milliseconds); the two clocks
// may drift apart by up to half a millisecond a second.
static const Uint32 PACE_EDGEAGE = 250;
// Readings further apart than this (microseconds) cannot date a turn-over: the
// thread was interrupted between them.
static const Uint64 PACE_EDGEGAP = 20;

static Uint32 systemticks() {
    return SDL_GetTicks();
}

const CPaceClocks SYSTEM_PACECLOCKS = {systemticks, monotonicmicros, sleepuntilmicros};

Uint64 CFramePacer::predict(Uint32 target) const {
    Uint32 ahead = target - edgetick; // milliseconds; wraps to huge when behind
    if (!edgeknown || ahead == 0 || ahead > PACE_EDGEAGE) return 0;
    return edgemicros + static_cast<Uint64>(ahead) * 1000u;
}

Uint32 CFramePacer::wait(Uint32 t0) {
    Uint32 target = t0 + FRAME_MS;
    Uint32 now = clocks.ticks();
    if (now - t0 >= FRAME_MS) return now;

    Uint64 start = clocks.micros();
    Uint64 boundary = predict(target);
    // Without a known turn-over the reading may be late in its millisecond, so the
    // boundary is at least one millisecond less than the ticks left away.
    if (!boundary) boundary = start + static_cast<Uint64>(target - now - 1) * 1000u;
    if (boundary > start + PACE_SPINMICROS) clocks.sleepuntil(boundary - PACE_SPINMICROS);

    // The spin: the same end condition as the spinning wait.
    Uint64 mark = clocks.micros();
    now = clocks.ticks();
    while (now - t0 < FRAME_MS) {
        Uint64 previous = mark; // just before the last reading below target
        mark = clocks.micros();
        now = clocks.ticks();
        // The clock turned over between the last two readings; when they were close
        // together that dates it (a little early, which only lengthens the next spin).
        if (now - t0 >= FRAME_MS && mark - previous <= PACE_EDGEGAP) {
            edgeknown = true;
            edgetick = now;
            edgemicros = previous;
        }
    }
    return now;
}
