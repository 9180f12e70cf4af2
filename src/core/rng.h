#pragma once
// The match's random numbers: an additive feedback generator of degree 31 with
// separation 3, seeded the way glibc's srand seeds its default generator, so that
// every build on every C library draws the numbers glibc's rand draws after srand.
// Demos and online matches replay only if every machine draws the same numbers.

#include <cstdint>

#define RNG_DEGREE 31      // words in the generator's table
#define RNG_SEPARATION 3   // how far the front index runs ahead of the rear one
#define RNG_STATE_WORDS 32 // a snapshot: the position word, then the table

// A snapshot of the generator, laid out as glibc keeps its default state after setstate:
// words[0] = 5 * rear + 3 (rear: the table index the next draw adds from), then the table.
// The match checksum hashes these words, so the golden demos depend on this layout.
struct CRandomState {
    int32_t words[RNG_STATE_WORDS];
};
static_assert(RNG_STATE_WORDS == 1 + RNG_DEGREE, "a snapshot holds the position and the table");

// Puts the generator at the start of seed 1 (as glibc's rand is before any srand) the
// first time; later calls do nothing. Drawing and saving call it, so no caller must.
void rnginit();
// Starts the sequence of the seed (as srand does), remembering the seed for a demo recording.
void seedrandom(unsigned seed);
// The seed given to the last seedrandom.
unsigned lastseed();
// The next number of the sequence, 0 to 2^31 - 1 (as rand after srand).
int32_t randomnumber();
void rngsave(CRandomState* out);
// Takes up a snapshot from rngsave (or glibc's own buffer); a position word out of range
// is taken modulo the table, so a damaged snapshot cannot reach outside it.
void rngrestore(const CRandomState& in);
