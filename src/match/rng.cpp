#include "match/rng.h"

#include <cstdlib>
#include <cstring>

// Two buffers: setstate first writes the current position into the buffer it leaves,
// so a snapshot is restored into the idle one and then switched to.
static int32_t rngbuffers[2][RNG_STATE_WORDS];
static int rngactive = -1;   // the buffer rand draws from; -1 before rnginit
static unsigned rngseed = 1; // the seed of the last seedrandom

void rnginit() {
    if (rngactive >= 0) return;
    rngactive = 0;
    initstate(1, reinterpret_cast<char*>(rngbuffers[0]), sizeof rngbuffers[0]);
}

void seedrandom(unsigned seed) {
    rnginit();
    rngseed = seed;
    srand(seed);
}

unsigned lastseed() {
    return rngseed;
}

void rngsave(CRandomState* out) {
    rnginit();
    // Switching to the buffer in use stores its read position in its first word.
    setstate(reinterpret_cast<char*>(rngbuffers[rngactive]));
    memcpy(out->words, rngbuffers[rngactive], sizeof out->words);
}

void rngrestore(const CRandomState& in) {
    rnginit();
    const int idle = 1 - rngactive;
    memcpy(rngbuffers[idle], in.words, sizeof rngbuffers[idle]);
    setstate(reinterpret_cast<char*>(rngbuffers[idle]));
    rngactive = idle;
}
