// The ledger of sounds made while frames are simulated again: what is heard, what was
// heard already, what is too late.

#include "online/soundledger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

char tokens[2];
const FSOUND_SAMPLE* const JUMP = reinterpret_cast<const FSOUND_SAMPLE*>(&tokens[0]);
const FSOUND_SAMPLE* const STOMP = reinterpret_cast<const FSOUND_SAMPLE*>(&tokens[1]);

// One sound made while simulating frame, with the next frame to simulate being current.
struct Made {
    uint32_t frame;
    const FSOUND_SAMPLE* sample;
    int maker;
    uint32_t current;
    CSoundVerdict verdict;
};

struct Case {
    const char* what;
    std::vector<Made> made; // each in a simulation of its own frame, in turn
};

TEST(SoundLedger, EachSoundIsHeardOnceAtMostAndOnlyInTime) {
    const Case cases[] = {
        {"first made, then its frame simulated again",
         {{100, JUMP, 1, 101, SOUND_NEW}, {100, JUMP, 1, 108, SOUND_HEARD}}},
        {"another player's jump in the same frame is another sound",
         {{100, JUMP, 1, 101, SOUND_NEW}, {100, JUMP, 2, 101, SOUND_NEW}}},
        {"the same player's stomp in the same frame is another sound",
         {{100, JUMP, 1, 101, SOUND_NEW}, {100, STOMP, 1, 101, SOUND_NEW}}},
        {"a guessed jump moved by the true controls a few frames either way",
         {{100, JUMP, 1, 101, SOUND_NEW},
          {100 + ROLLBACK_SOUNDNEAR, JUMP, 1, 106, SOUND_HEARD},
          {100 - ROLLBACK_SOUNDNEAR, JUMP, 1, 106, SOUND_HEARD}}},
        {"the same player's jump farther away is a new one",
         {{100, JUMP, 1, 101, SOUND_NEW}, {100 + ROLLBACK_SOUNDNEAR + 1, JUMP, 1, 105, SOUND_NEW}}},
        {"a sound of nobody's is never taken for a moved one",
         {{100, JUMP, -1, 101, SOUND_NEW}, {101, JUMP, -1, 102, SOUND_NEW}}},
        {"new in a correction, just in time and just too late",
         {{200, JUMP, 0, 200 + ROLLBACK_SOUNDLATE, SOUND_NEW},
          {300, JUMP, 0, 300 + ROLLBACK_SOUNDLATE + 1, SOUND_LATE}}},
        {"too late once is too late in every later simulation",
         {{300, JUMP, 0, 320, SOUND_LATE}, {300, JUMP, 0, 321, SOUND_HEARD}}},
    };
    for (const Case& c : cases) {
        CSoundLedger ledger;
        for (size_t i = 0; i < c.made.size(); i++) {
            const Made& m = c.made[i];
            ledger.beginframe(m.frame);
            EXPECT_EQ(ledger.take(m.sample, m.maker, m.current), m.verdict)
                << c.what << ", sound " << i;
        }
    }
}

// Landing on two heads at once makes two stomps of one player in one frame: both are
// heard, and once each however often the frame is simulated again.
TEST(SoundLedger, TwoOfOnePlayersSoundsInOneFrameAreHeardOnceEach) {
    CSoundLedger ledger;
    for (int pass = 0; pass < 3; pass++) {
        ledger.beginframe(50);
        const CSoundVerdict want = pass == 0 ? SOUND_NEW : SOUND_HEARD;
        EXPECT_EQ(ledger.take(STOMP, 2, 51 + pass), want) << "pass " << pass;
        EXPECT_EQ(ledger.take(STOMP, 2, 51 + pass), want) << "pass " << pass;
    }
    // A simulation that makes a third is heard once more.
    ledger.beginframe(50);
    EXPECT_EQ(ledger.take(STOMP, 2, 55), SOUND_HEARD);
    EXPECT_EQ(ledger.take(STOMP, 2, 55), SOUND_HEARD);
    EXPECT_EQ(ledger.take(STOMP, 2, 55), SOUND_NEW);
}

// The ledger remembers a window of sounds: old ones fall out, recent ones stay.
TEST(SoundLedger, ItRemembersTheRecentSoundsOfAWholeWindow) {
    CSoundLedger ledger;
    for (uint32_t i = 0; i < ROLLBACK_SOUNDS; i++) {
        ledger.beginframe(10 * i);
        ASSERT_EQ(ledger.take(JUMP, 0, 10 * i + 1), SOUND_NEW) << i;
    }
    for (uint32_t i = 0; i < ROLLBACK_SOUNDS; i++) {
        ledger.beginframe(10 * i);
        EXPECT_EQ(ledger.take(JUMP, 0, 10 * i + 2), SOUND_HEARD) << i;
    }
}

} // namespace
