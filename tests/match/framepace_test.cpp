#include "match/framepace.h"
#include "match/match.h"

#include <gtest/gtest.h>

namespace {

// A fake machine: one microsecond counter drives both clocks. Every reading costs
// a microsecond, and a sleep ends `latency` microseconds after it was due.
struct CFakeTime {
    Uint64 us = 0;       // real time, microseconds
    Uint64 phase = 0;    // microseconds into its millisecond the tick clock was at us = 0
    Uint32 tickbase = 0; // tick reading at us = 0 (minus the phase)
    Uint64 latency = 0;  // microseconds a sleep overshoots
    int tickreads = 0;   // ticks() calls since the last reset
    int sleeps = 0;      // sleepuntil() calls since the last reset
    Uint32 lastreading = 0;

    Uint32 ticks() {
        tickreads++;
        lastreading = tickbase + static_cast<Uint32>((us + phase) / 1000u);
        us++;
        return lastreading;
    }
    // Real time at which ticks() first reads `value` (value within reach of tickbase).
    Uint64 turnover(Uint32 value) const {
        return static_cast<Uint64>(value - tickbase) * 1000u - phase;
    }
};

CFakeTime faketime;
Uint32 faketicks() {
    return faketime.ticks();
}
Uint64 fakemicros() {
    return faketime.us++;
}
void fakesleep(Uint64 when) {
    faketime.sleeps++;
    if (when > faketime.us) faketime.us = when;
    faketime.us += faketime.latency;
}
const CPaceClocks FAKE_CLOCKS = {faketicks, fakemicros, fakesleep};

struct Case {
    const char* what;
    Uint32 tickbase;
    Uint64 phase;   // microseconds
    Uint64 latency; // microseconds
    Uint64 work;    // microseconds of work in each frame before the wait
};

// Runs frames back to back as the match does: each frame starts at the reading its
// wait returned. Checks every wait against the spinning wait's end condition.
void runframes(const Case& c, int frames, int* lastreads, int* lastsleeps) {
    faketime = CFakeTime();
    faketime.tickbase = c.tickbase;
    faketime.phase = c.phase;
    faketime.latency = c.latency;
    faketime.us = 5000 + 400; // somewhere inside a millisecond
    CFramePacer pacer(FAKE_CLOCKS);
    Uint32 t0 = faketime.ticks();
    for (int frame = 0; frame < frames; frame++) {
        faketime.us += c.work;
        faketime.tickreads = 0;
        faketime.sleeps = 0;
        Uint32 end = pacer.wait(t0);
        ASSERT_EQ(end, faketime.lastreading) << c.what << ": the end is the last reading taken";
        ASSERT_GE(end - t0, static_cast<Uint32>(FRAME_MS)) << c.what;
        if (c.work >= 16000) {
            ASSERT_EQ(faketime.tickreads, 1) << c.what << ": an overlong frame ends at once";
        } else if (c.latency < PACE_SPINMICROS) {
            // Ends within a few readings of the turn-over, never in the next millisecond.
            ASSERT_EQ(end, t0 + FRAME_MS) << c.what << ", frame " << frame;
            Uint64 late = faketime.us - faketime.turnover(end);
            ASSERT_LE(late, 3u) << c.what << ", frame " << frame;
        } else {
            // A late wake-up ends on the first reading after it, like a spin that was
            // interrupted as long.
            ASSERT_LE(end - t0, FRAME_MS + c.latency / 1000 + 1) << c.what << ", frame " << frame;
        }
        t0 = end;
    }
    *lastreads = faketime.tickreads;
    *lastsleeps = faketime.sleeps;
}

TEST(FramePacer, EndsAtTheSameReadingAsTheSpinningWait) {
    const Case cases[] = {
        {"tick clock turns over at a fine-clock millisecond", 0, 0, 50, 3000},
        {"tick clock half a millisecond out of step", 0, 500, 50, 3000},
        {"frame start read late in its millisecond", 0, 999, 80, 7000},
        {"a sleep that wakes up late, but within the spin", 0, 300, PACE_SPINMICROS - 10, 3000},
        {"a sleep a whole millisecond late still ends on the first reading past", 0, 200, 1500,
         3000},
        {"frames with almost no time left", 0, 700, 50, 15800},
        {"frames longer than the frame time are not padded", 0, 100, 50, 23000},
        {"the tick clock wraps around during the frames", 0xFFFFFFF0u, 250, 50, 4000},
    };
    for (const Case& c : cases) {
        int reads = 0, sleeps = 0;
        runframes(c, 40, &reads, &sleeps);
        if (HasFatalFailure()) return;
    }
}

TEST(FramePacer, SleepsThroughAllButTheEndOfTheWait) {
    // A spinning wait reads the clock about once per microsecond of the wait here.
    const Case steady = {"steady frames", 0, 640, 60, 4000};
    int reads = 0, sleeps = 0;
    runframes(steady, 20, &reads, &sleeps);
    EXPECT_EQ(sleeps, 1);
    EXPECT_LE(reads, PACE_SPINMICROS + 100) << "12 ms of wait spun for more than its margin";

    const Case overlong = {"overlong frames", 0, 640, 60, 20000};
    runframes(overlong, 5, &reads, &sleeps);
    EXPECT_EQ(sleeps, 0) << "a frame past its time waits no more";
    EXPECT_EQ(reads, 1);
}

TEST(FramePacer, FirstFrameWithoutAKnownTurnOverIsSafe) {
    // No turn-over seen yet: the reading may be late in its millisecond, so the sleep
    // must end at least a millisecond early, whatever the phase.
    for (Uint64 phase : {0u, 1u, 500u, 998u, 999u}) {
        faketime = CFakeTime();
        faketime.phase = phase;
        faketime.latency = 0;
        faketime.us = 10000 + (1000 - phase) - 1; // the last microsecond of a millisecond
        CFramePacer pacer(FAKE_CLOCKS);
        Uint32 t0 = faketime.ticks();
        Uint32 end = pacer.wait(t0);
        EXPECT_EQ(end, t0 + FRAME_MS) << "phase " << phase;
        EXPECT_LE(faketime.us - faketime.turnover(end), 3u) << "phase " << phase;
    }
}

} // namespace
