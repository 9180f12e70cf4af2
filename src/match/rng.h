#pragma once
// The match's random numbers come from the C library's rand, as they always have.
// Its state lives in a buffer of ours (initstate/setstate) so that a match can save,
// restore and hash it; srand and rand keep working on that buffer.

#include <cstdint>

#define RNG_STATE_WORDS 32 // 128 bytes: the C library's default generator (degree 31)

// A snapshot of the generator: the table and its position, as the library keeps them.
struct CRandomState {
    int32_t words[RNG_STATE_WORDS];
};

// Moves the generator onto our buffer; safe to call again. Every function below calls it.
void rnginit();
// srand(seed), remembering the seed for a demo recording.
void seedrandom(unsigned seed);
// The seed given to the last seedrandom.
unsigned lastseed();
void rngsave(CRandomState* out);
void rngrestore(const CRandomState& in);
