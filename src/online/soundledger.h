#pragma once
// Which sounds of a match simulated again and again are new: a sound is heard when it is
// first made and never again, however often its frame is simulated, and one that came
// too late to belong to what is seen is never heard.

#include "gfx/resources.h"

#include <cstdint>

// Frames (about 150 ms) a sound first made when a frame is simulated again may come late
// and still be played: later than that it would no longer belong to what is seen.
#define ROLLBACK_SOUNDLATE 9
// Frames apart that one player's sound of one kind, made again when a frame is simulated
// again, is the same sound moved: no player jumps or lands on a head twice that soon.
#define ROLLBACK_SOUNDNEAR 3
// Sounds remembered as made: those of every frame that may still be simulated again.
#define ROLLBACK_SOUNDS 256

enum CSoundVerdict {
    SOUND_NEW,   // to be played now
    SOUND_HEARD, // made before: the same sample of the same maker in the same frame, or
                 // within ROLLBACK_SOUNDNEAR frames of it
    SOUND_LATE,  // new, but more than ROLLBACK_SOUNDLATE frames late
};

class CSoundLedger {
  public:
    // A simulation of frame f begins, the first or once more.
    void beginframe(uint32_t f);
    // A sound the frame being simulated makes, of the player in slot maker (-1 for none),
    // with the frame to be simulated next being current.
    CSoundVerdict take(const FSOUND_SAMPLE* sample, int maker, uint32_t current);

  private:
    // A sound made: its frame, sample and maker, and which of that maker's sounds of that
    // sample in the frame it was (a player landing on two heads at once makes two).
    struct CSoundEvent {
        uint32_t frame;
        const FSOUND_SAMPLE* sample;
        int32_t maker;
        uint32_t nth;
    };
    CSoundEvent made[ROLLBACK_SOUNDS] = {}; // at madecount % ROLLBACK_SOUNDS
    uint32_t madecount = 0;
    uint32_t frame = 0;
    CSoundEvent framesounds[32] = {}; // the frame being simulated made these so far
    uint32_t framesoundcount = 0;
};
