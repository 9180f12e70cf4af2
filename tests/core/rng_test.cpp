// The match's generator must draw what glibc's rand draws after srand, on every C library,
// and its snapshot must be glibc's own state buffer: the golden demos' checksums hash it.
// Where the host is glibc the test compares with the library itself; everywhere it
// compares with fingerprints of the library's sequences.

#include "core/rng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int DRAWS = 1000000; // per seed

struct SeedCase {
    const char* what;
    unsigned seed;
    uint64_t fingerprint; // FNV-1a of glibc's first DRAWS numbers after srand(seed)
};

// Seeds at the corners of the seeding: zero, the Lehmer step's constants, and seeds that
// are negative as a signed word.
const SeedCase SEEDS[] = {
    {"zero, taken as one", 0u, 0x3798518582f3b125ull},
    {"one, the start before any seed", 1u, 0x3798518582f3b125ull},
    {"a small seed", 42u, 0x3a2333360e768b06ull},
    {"the Schrage quotient, whose first step has no remainder", 127773u, 0x1ed3193553d5c141ull},
    {"a seed from the clock", 123456789u, 0xf21708812a94df63ull},
    {"the Lehmer modulus, after which the table is zeros", 2147483647u, 0x228ec6b4286ed608ull},
    {"2^31, the most negative word", 0x80000000u, 0x91f095f4038423e9ull},
    {"a large seed, negative as a word", 4000000000u, 0xe47d11155a173e6eull},
    {"all bits, the word -1", 0xffffffffu, 0xfefa731025a35b2bull},
};

std::vector<int32_t> draws(int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; i++)
        out.push_back(randomnumber());
    return out;
}

struct CFingerprint {
    uint64_t value = 1469598103934665603ull;
    void add(int32_t number) {
        const uint32_t v = static_cast<uint32_t>(number);
        for (int b = 0; b < 4; b++)
            value = (value ^ ((v >> (8 * b)) & 0xff)) * 1099511628211ull;
    }
};

#ifdef __GLIBC__
// glibc's default generator on a buffer of ours; srand, rand and setstate act on it while
// it is in use and on the library's own state again once it is dropped.
struct CLibraryBuffer {
    alignas(int32_t) char bytes[sizeof(CRandomState)];
    char* previous;
    explicit CLibraryBuffer(unsigned seed) { previous = initstate(seed, bytes, sizeof bytes); }
    ~CLibraryBuffer() { setstate(previous); }
    // The buffer as setstate leaves it: setstate writes the read position into the
    // first word of the buffer it switches away from, here the same one.
    CRandomState words() {
        setstate(bytes);
        CRandomState out;
        memcpy(out.words, bytes, sizeof out.words);
        return out;
    }
};

bool samewords(const CRandomState& a, const CRandomState& b) {
    return memcmp(a.words, b.words, sizeof a.words) == 0;
}
#endif

} // namespace

TEST(Random, DrawsWhatTheCLibrarysRandDrawsAfterSrand) {
    seedrandom(1);
    // The well-known first values of rand after srand(1).
    EXPECT_EQ(draws(5),
              (std::vector<int32_t>{1804289383, 846930886, 1681692777, 1714636915, 1957747793}));
    for (const SeedCase& c : SEEDS) {
        seedrandom(c.seed);
        EXPECT_EQ(lastseed(), c.seed);
#ifdef __GLIBC__
        // Drawn side by side: the library's rand moving does not move ours.
        srand(c.seed);
#endif
        CFingerprint fingerprint;
        long mismatches = 0;
        int first = -1;
        for (int i = 0; i < DRAWS; i++) {
            const int32_t ours = randomnumber();
            fingerprint.add(ours);
#ifdef __GLIBC__
            if (ours != rand()) {
                if (first < 0) first = i;
                mismatches++;
            }
#endif
        }
        EXPECT_EQ(fingerprint.value, c.fingerprint) << c.what << " (seed " << c.seed << ")";
        EXPECT_EQ(mismatches, 0) << c.what << " (seed " << c.seed << "), first at draw " << first;
        printf("seed %u: %d draws, %ld mismatches with the C library\n", c.seed, DRAWS, mismatches);
    }
}

TEST(Random, ARestoredStateRepeatsTheSequence) {
    seedrandom(42);
    draws(17); // a position in the middle of the table
    CRandomState saved;
    rngsave(&saved);
    const std::vector<int32_t> first = draws(500);
    seedrandom(9); // elsewhere entirely
    draws(3);
    rngrestore(saved);
    EXPECT_EQ(draws(500), first);
    rngrestore(saved);
    rngrestore(saved);
    EXPECT_EQ(draws(500), first) << "restored twice in a row";
    // The snapshot itself tells positions apart and is what it was restored from.
    rngrestore(saved);
    CRandomState again;
    rngsave(&again);
    randomnumber();
    CRandomState later;
    rngsave(&later);
    EXPECT_EQ(memcmp(&saved, &again, sizeof saved), 0);
    EXPECT_NE(memcmp(&saved, &later, sizeof saved), 0);
    // A damaged position word is taken back inside the table.
    CRandomState damaged = saved;
    damaged.words[0] = -1;
    rngrestore(damaged);
    randomnumber();
    rngsave(&again);
    EXPECT_EQ(again.words[0] % 5, 3);
    EXPECT_LT(again.words[0] / 5, RNG_DEGREE);
#ifdef __GLIBC__
    // The sequence after the restore is the library's own from that point.
    CLibraryBuffer library(42);
    for (int i = 0; i < 17; i++)
        rand();
    std::vector<int32_t> expected;
    for (int i = 0; i < 500; i++)
        expected.push_back(rand());
    EXPECT_EQ(first, expected);
#endif
}

#ifdef __GLIBC__
// Every read position of the table (0 to 30, then round again) and a few far ones: our
// snapshot is the library's buffer, and the library's buffer restored into ours goes on
// as the library goes on.
TEST(Random, SnapshotsAreTheCLibrarysBuffer) {
    std::vector<int> positions;
    for (int k = 0; k <= 2 * RNG_DEGREE + 1; k++)
        positions.push_back(k);
    for (int k : {1000, 4321, 99999})
        positions.push_back(k);
    for (const SeedCase& c : SEEDS) {
        for (int k : positions) {
            SCOPED_TRACE(testing::Message()
                         << c.what << " (seed " << c.seed << ") after " << k << " draws");
            CLibraryBuffer library(c.seed);
            seedrandom(c.seed);
            for (int i = 0; i < k; i++) {
                rand();
                randomnumber();
            }
            CRandomState ours;
            rngsave(&ours);
            const CRandomState theirs = library.words();
            ASSERT_TRUE(samewords(ours, theirs))
                << "position word " << ours.words[0] << ", the library's " << theirs.words[0];

            seedrandom(c.seed + 1); // somewhere else, then back through the library's words
            draws(k % 7);
            rngrestore(theirs);
            rngsave(&ours);
            ASSERT_TRUE(samewords(ours, theirs)) << "saved again after the restore";
            for (int i = 0; i < 200; i++)
                ASSERT_EQ(randomnumber(), rand()) << "draw " << i << " after the restore";
        }
    }
}
#endif

// Whether the generator, untouched so far, draws as after srand(1).
bool drawsasseedone() {
    const std::vector<int32_t> ours = draws(10000);
    bool same = std::vector<int32_t>(ours.begin(), ours.begin() + 3) ==
                std::vector<int32_t>{1804289383, 846930886, 1681692777};
#ifdef __GLIBC__
    for (int32_t n : ours)
        same = same && n == rand();
#endif
    return same;
}

// A process that has drawn nothing yet starts where srand(1) does, as glibc's rand does
// (checked in a fresh process of its own, so the tests above cannot have moved it).
TEST(Random, BeforeAnySeedItDrawsAsAfterSeedOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(drawsasseedone() ? 0 : 1), testing::ExitedWithCode(0), "");
}
