#include "match/rng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<int> draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; i++)
        out.push_back(rand());
    return out;
}

// The C library's own sequence from a private state of its default size.
std::vector<int> librarysequence(unsigned seed, int n) {
    char buffer[128];
    random_data data = {};
    initstate_r(seed, buffer, sizeof buffer, &data);
    std::vector<int> out;
    for (int i = 0; i < n; i++) {
        int32_t v;
        random_r(&data, &v);
        out.push_back(v);
    }
    return out;
}

} // namespace

TEST(Random, OurBufferGivesTheLibrarySequence) {
    seedrandom(1);
    // The well-known first values of rand after srand(1).
    EXPECT_EQ(draws(3), (std::vector<int>{1804289383, 846930886, 1681692777}));
    for (unsigned seed : {0u, 1u, 5u, 1234u, 4000000000u}) {
        seedrandom(seed);
        EXPECT_EQ(draws(1000), librarysequence(seed, 1000)) << "seed " << seed;
        EXPECT_EQ(lastseed(), seed);
    }
    // srand and rand themselves work on the same state.
    srand(77);
    EXPECT_EQ(draws(100), librarysequence(77, 100));
}

TEST(Random, ARestoredStateRepeatsTheSequence) {
    seedrandom(42);
    draws(17); // a position in the middle of the table
    CRandomState saved;
    rngsave(&saved);
    const std::vector<int> first = draws(500);
    seedrandom(9); // elsewhere entirely
    draws(3);
    rngrestore(saved);
    EXPECT_EQ(draws(500), first);
    // Restoring twice in a row (the second into the other buffer) still works.
    rngrestore(saved);
    rngrestore(saved);
    EXPECT_EQ(draws(500), first);
    // The snapshot itself tells positions apart.
    rngrestore(saved);
    CRandomState again;
    rngsave(&again);
    rand();
    CRandomState later;
    rngsave(&later);
    EXPECT_EQ(memcmp(&saved, &again, sizeof saved), 0);
    EXPECT_NE(memcmp(&saved, &later, sizeof saved), 0);
}
