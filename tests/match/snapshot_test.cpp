// A snapshot of the match put back exactly: the frames after a restore repeat the frames
// after the save, checksum for checksum, whatever happened in between (kills, players
// leaving, effects coming and going, the match being decided).

#include "core/settings.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/snapshot.h"
#include "player/player.h"
#include "player/steermemory.h"
#include "support/matchfixture.h"
#include "support/matchrun.h"
#include "support/testsupport.h"

#include "support/headlessmatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const CFrameControls HUMANS = FRAMECONTROLS_MASK;

std::vector<uint64_t> runframes(uint32_t seed, uint32_t from, int count) {
    std::vector<uint64_t> sums;
    for (int i = 0; i < count; i++) {
        stepframe(madeupcontrols(seed, HUMANS, from + static_cast<uint32_t>(i)));
        sums.push_back(matchchecksum());
    }
    return sums;
}

class SnapshotTest : public CHeadlessMatchTest {};

// Frames before the save, on the levels and seeds below, in every mode and with two
// or four computer players.
const int BEFORE[] = {0, 41, 3000, 9000};
const int AFTER = 3000;

TEST_F(SnapshotTest, RestoredMatchRepeatsEveryFrame) {
    const std::vector<std::string>& levels = shippedlevels();
    ASSERT_FALSE(levels.empty());
    int changedplayers = 0, changedeffects = 0, decidedbetween = 0, cases = 0;
    for (const char* modename : MODE_NAMES) {
        for (size_t l = 0; l < levels.size(); l++) {
            const uint32_t seed = static_cast<uint32_t>(l * 7 + 3);
            const int before = BEFORE[l % 4];
            const int cpus = l % 2 ? 4 : 2;
            smartcpu = (l / 2) % 2 == 0; // both steerings on levels with either count
            SCOPED_TRACE(std::string(modename) + " on " + levels[l] + ", " +
                         std::to_string(before) + " frames before the save");
            loadshippedlevel(levels[l]);
            std::unique_ptr<CMode> mode = makemode(modename);
            startmatch(mode.get(), cpus, seed);
            runframes(seed, 0, before);

            CMatchSnapshot snap;
            snap.save();
            const uint64_t atsave = matchchecksum();
            const int playersatsave = players.count, effectsatsave = eyecandy.count;
            const bool overatsave = gameover;
            const std::vector<uint64_t> first = runframes(seed, before, AFTER);
            changedplayers += players.count != playersatsave;
            changedeffects += eyecandy.count != effectsatsave;
            decidedbetween += gameover && !overatsave;

            snap.restore();
            ASSERT_EQ(matchchecksum(), atsave);
            ASSERT_EQ(players.count, playersatsave);
            const std::vector<uint64_t> again = runframes(seed, before, AFTER);
            for (int i = 0; i < AFTER; i++)
                ASSERT_EQ(again[i], first[i]) << "frame " << before + i << " after the restore";

            // The snapshot is not used up: a second restore starts the same history again.
            snap.restore();
            EXPECT_EQ(matchchecksum(), atsave);
            EXPECT_EQ(runframes(seed, before, 50).back(), first[49]);
            cleanupmatch();
            cases++;
        }
    }
    smartcpu = false;
    // The restores must have rebuilt players and effects that had gone or come.
    EXPECT_GT(changedplayers, 0);
    EXPECT_GT(changedeffects, cases / 2);
    EXPECT_GT(decidedbetween, 0);
}

// Different controls after the save lead elsewhere; the restore still brings back the
// save's state, and the save's controls its history.
TEST_F(SnapshotTest, RestoreUndoesAnotherHistory) {
    loadshippedlevel(shippedlevels()[0]);
    std::unique_ptr<CMode> mode = makemode("chicken");
    startmatch(mode.get(), 0, 99);
    runframes(5, 0, 800);
    CMatchSnapshot snap;
    snap.save();
    const std::vector<uint64_t> mine = runframes(5, 800, 400);
    snap.restore();
    const std::vector<uint64_t> other = runframes(6, 800, 400);
    EXPECT_NE(other.back(), mine.back());
    snap.restore();
    EXPECT_EQ(runframes(5, 800, 400), mine);
}

// Texts own their characters: a snapshot holds its own copy, which survives the
// effect it was taken from and restores the words.
TEST_F(SnapshotTest, TextsAreCopiedNotShared) {
    resetmatch();
    char words[] = "doublekill";
    eyecandy.add(new CEyecandyText(&font0, 100, 200, words, -5.0f));
    CMatchSnapshot snap;
    snap.save();
    const uint64_t before = matchchecksum();
    eyecandy.clear();
    words[0] = 'X';
    snap.restore();
    ASSERT_EQ(eyecandy.count, 1);
    const CEyecandyText* t = dynamic_cast<const CEyecandyText*>(eyecandy.list[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->text, "doublekill");
    EXPECT_EQ(matchchecksum(), before);
    eyecandy.clear();
}

// Stepping without a screen changes the state exactly as drawing every frame does.
TEST_F(SnapshotTest, StepframeMatchesDrawnFrames) {
    loadfixturefonts();
    usestandinpictures();
    showfps = false;
    loadshippedlevel(shippedlevels()[1]);
    std::unique_ptr<CMode> mode = makemode("chicken");

    startmatch(mode.get(), 2, 17);
    std::vector<uint64_t> drawn;
    for (uint32_t f = 0; f < 1500; f++) {
        simulateframe(madeupcontrols(8, HUMANS, f));
        matchdraw(0);
        drawn.push_back(matchchecksum());
    }
    cleanupmatch();
    startmatch(mode.get(), 2, 17);
    const std::vector<uint64_t> stepped = runframes(8, 0, 1500);
    for (size_t i = 0; i < drawn.size(); i++)
        ASSERT_EQ(stepped[i], drawn[i]) << "frame " << i;
}

} // namespace
