#include "restlesskeys.h"

// Runs of held keys, frames: long enough that a guess of "the same as before" is often
// right, short enough that it often is not.
static const uint32_t RUN_MIN = 2;
static const uint32_t RUN_SPREAD = 11; // runs of RUN_MIN..RUN_MIN+RUN_SPREAD-1 frames

CRestlessKeys::CRestlessKeys(uint32_t seed, CFrameControls owned)
    : state(0x9e3779b97f4a7c15ull ^ seed), owned(owned) {}

uint32_t CRestlessKeys::draw() {
    // splitmix64: a whole-period generator with no state of the game's.
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

CFrameControls CRestlessKeys::next() {
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        const int shift = CONTROL_BITS * slot;
        if (!(owned >> shift & CONTROL_ALL)) continue;
        if (left[slot] == 0) {
            const uint32_t keys = draw() & CONTROL_ALL;
            held = static_cast<CFrameControls>((held & ~(CONTROL_ALL << shift)) | keys << shift);
            left[slot] = RUN_MIN + draw() % RUN_SPREAD;
        }
        left[slot]--;
    }
    return static_cast<CFrameControls>(held & owned);
}
