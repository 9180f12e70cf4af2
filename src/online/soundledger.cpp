#include "online/soundledger.h"

#include <algorithm>

void CSoundLedger::beginframe(uint32_t f) {
    frame = f;
    framesoundcount = 0;
}

CSoundVerdict CSoundLedger::take(const FSOUND_SAMPLE* sample, int maker, uint32_t current) {
    uint32_t nth = 0;
    for (uint32_t i = 0; i < framesoundcount; i++)
        nth += framesounds[i].sample == sample && framesounds[i].maker == maker ? 1 : 0;
    const CSoundEvent e = {frame, sample, maker, nth};
    if (framesoundcount < sizeof framesounds / sizeof framesounds[0])
        framesounds[framesoundcount++] = e;
    const uint32_t remembered = std::min<uint32_t>(madecount, ROLLBACK_SOUNDS);
    bool moved = false; // the same sound a frame or few away was made
    for (uint32_t i = 0; i < remembered; i++) {
        const CSoundEvent& m = made[i];
        if (m.sample != sample || m.maker != maker || m.nth != nth) continue;
        if (m.frame == frame) return SOUND_HEARD;
        const uint32_t apart = m.frame > frame ? m.frame - frame : frame - m.frame;
        moved = moved || (maker >= 0 && apart <= ROLLBACK_SOUNDNEAR);
    }
    // Remembered either way: one too late now is too late in every later simulation, one
    // moved is heard already at its new frame too.
    made[madecount++ % ROLLBACK_SOUNDS] = e;
    if (moved) return SOUND_HEARD;
    return current - frame > ROLLBACK_SOUNDLATE ? SOUND_LATE : SOUND_NEW;
}
