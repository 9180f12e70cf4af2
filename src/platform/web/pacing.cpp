// The pacing seam of the page: the browser's clock, and sleeps that hand the page's
// event loop its turn (the frame is shown and input arrives meanwhile).

#include "platform/pacing.h"

#include <emscripten.h>

// Browsers hold a timer set from inside another for at least 4 ms, so a shorter sleep
// would overshoot: below this (microseconds) the pacing spins instead.
#define WEB_SHORTESTSLEEP 5000
// A timer comes back up to about a millisecond late; the pacing spins that out.
#define WEB_TIMERLATE 500

Uint64 monotonicmicros() {
    return static_cast<Uint64>(emscripten_get_now() * 1000.0);
}

void sleepuntilmicros(Uint64 when) {
    const Uint64 now = monotonicmicros();
    if (when < now + WEB_SHORTESTSLEEP) return;
    emscripten_sleep(static_cast<unsigned>((when - now - WEB_TIMERLATE) / 1000));
}
