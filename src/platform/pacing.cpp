/*
 * Reads and sleeps on one clock, CLOCK_MONOTONIC, counted in microseconds.
 */
#include "platform/pacing.h"

#include <cerrno>
#include <ctime>

Uint64 monotonicmicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Uint64>(ts.tv_sec) * 1000000u + static_cast<Uint64>(ts.tv_nsec) / 1000u;
}

void sleepuntilmicros(Uint64 when) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(when / 1000000u);
    ts.tv_nsec = static_cast<long>(when % 1000000u) * 1000;
    // The deadline is absolute, so a sleep cut short by a signal resumes without growing longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}
