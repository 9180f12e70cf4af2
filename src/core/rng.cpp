#include "core/rng.h"

#include <cstring>

// The position word of a snapshot: glibc stores 5 (its number of generator types) times
// the rear index plus 3 (its type of the degree-31 generator).
#define RNG_POSITION_SCALE 5
#define RNG_TYPE 3
// srand's seeding: a Lehmer generator (16807 * x mod 2^31 - 1, by Schrage's method)
// fills the table, then the first 10 * degree draws are thrown away.
#define RNG_LEHMER_MULTIPLIER 16807
#define RNG_LEHMER_MODULUS 2147483647
#define RNG_LEHMER_QUOTIENT 127773 // modulus / multiplier
#define RNG_LEHMER_REMAINDER 2836  // modulus % multiplier
#define RNG_WARMUP_DRAWS (10 * RNG_DEGREE)

static int32_t rngtable[RNG_DEGREE]; // the generator's table; changed by every draw
static int rngrear;                  // the table index each draw adds from
static int rngfront;                 // the index each draw adds into: rear + separation
static bool rngready = false;        // false until the first seeding (rnginit)
static unsigned rngseed = 1;         // the seed of the last seedrandom

// Draws without the start check, for the seeding's warm-up.
static int32_t drawnumber() {
    const uint32_t sum =
        static_cast<uint32_t>(rngtable[rngfront]) + static_cast<uint32_t>(rngtable[rngrear]);
    rngtable[rngfront] = static_cast<int32_t>(sum);
    if (++rngfront == RNG_DEGREE) rngfront = 0;
    if (++rngrear == RNG_DEGREE) rngrear = 0;
    return static_cast<int32_t>(sum >> 1); // the lowest bit is the least random
}

static void seedtable(unsigned seed) {
    if (seed == 0) seed = 1; // a table of zeros would stay zero
    // The seed goes in as a signed word: seeds from 2^31 up start the Lehmer steps
    // negative, as they do in glibc.
    int32_t word = static_cast<int32_t>(seed);
    rngtable[0] = word;
    for (int i = 1; i < RNG_DEGREE; i++) {
        const int64_t hi = word / RNG_LEHMER_QUOTIENT;
        const int64_t lo = word % RNG_LEHMER_QUOTIENT;
        word = static_cast<int32_t>(RNG_LEHMER_MULTIPLIER * lo - RNG_LEHMER_REMAINDER * hi);
        if (word < 0) word += RNG_LEHMER_MODULUS;
        rngtable[i] = word;
    }
    rngrear = 0;
    rngfront = RNG_SEPARATION;
    for (int i = 0; i < RNG_WARMUP_DRAWS; i++)
        drawnumber();
    rngready = true;
}

void rnginit() {
    if (!rngready) seedtable(1);
}

void seedrandom(unsigned seed) {
    rngseed = seed;
    seedtable(seed);
}

unsigned lastseed() {
    return rngseed;
}

int32_t randomnumber() {
    rnginit();
    return drawnumber();
}

void rngsave(CRandomState* out) {
    rnginit();
    out->words[0] = RNG_POSITION_SCALE * rngrear + RNG_TYPE;
    memcpy(&out->words[1], rngtable, sizeof rngtable);
}

void rngrestore(const CRandomState& in) {
    rngrear =
        static_cast<int>(static_cast<uint32_t>(in.words[0]) / RNG_POSITION_SCALE % RNG_DEGREE);
    rngfront = (rngrear + RNG_SEPARATION) % RNG_DEGREE;
    memcpy(rngtable, &in.words[1], sizeof rngtable);
    rngready = true;
}
