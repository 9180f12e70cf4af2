// The one list of the match's parts: every part is hashed and put back by a restore
// (changing it changes the checksum, restoring undoes the change), a snapshot allocates
// nothing, and the machine's own key bindings and the statistics stay out of the checksum.

#include "core/bounce.h"
#include "core/keybindings.h"
#include "core/rng.h"
#include "core/settings.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/matchstate.h"
#include "match/matchstats.h"
#include "match/scoreboard.h"
#include "match/snapshot.h"
#include "modes/mode.h"
#include "player/player.h"
#include "player/steermemory.h"
#include "support/allocationcount.h"
#include "support/headlessmatch.h"
#include "support/matchrun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class MatchStateTest : public CHeadlessMatchTest {
  protected:
    // A busy chicken match: four players, two of them computers, some effects.
    void busymatch(CMode* mode) {
        loadshippedlevel(shippedlevels()[0]);
        startmatch(mode, 2, 7);
        for (uint32_t f = 0; f < 600; f++)
            stepframe(madeupcontrols(3, FRAMECONTROLS_MASK, f));
        ASSERT_EQ(players.count, 4);
        ASSERT_GT(eyecandy.count, 0);
    }
};

struct CPartChange {
    const char* part;
    void (*change)();
};

// One change of each part of the live match, by the part's name.
const CPartChange CHANGES[] = {
    {"players", [] { players.list[1]->x += 1.0f; }},
    {"effects", [] { eyecandy.add(new CEyecandyText(&font0, 10, 10, "x", -1.0f)); }},
    {"mode",
     [] {
         currentmodeindex = (currentmodeindex + 1) % NUM_GAMEMODES;
         currentmode = gamemodes[currentmodeindex];
     }},
    {"winner countdown", [] { winnertimer += 7; }},
    {"result", [] { gameover = !gameover; }},
    {"players at the start", [] { startplayercount++; }},
    {"bounce", [] { bounceheight += 3.0f; }},
    {"random", [] { seedrandom(lastseed() + 1); }},
    {"scores", [] { scores[2].score += 2; }},
    {"top score", [] { topscore += 5; }},
    {"steering", [] { smartcpu = !smartcpu; }},
    {"steering memory",
     [] {
         CSmartState memory[PLAYER_SLOTS];
         savesmartsteer(memory);
         memory[3].calm += 11;
         restoresmartsteer(memory);
     }},
    {"statistics", [] { matchstats.killsof[1][2] += 3; }},
};

// The part of that name in the list.
const CStatePart& namedpart(const char* name) {
    for (int i = 0; i < MATCHPART_COUNT; i++)
        if (std::string(matchparts[i].name) == name) return matchparts[i];
    return matchparts[0];
}

// The bytes a part saves of the live match.
std::vector<unsigned char> savedbytes(const CStatePart& part) {
    std::vector<unsigned char> bytes(part.size);
    part.save(bytes.data());
    return bytes;
}

TEST_F(MatchStateTest, EveryPartIsHashedAndRestored) {
    std::set<std::string> parts, changed;
    for (int i = 0; i < MATCHPART_COUNT; i++)
        parts.insert(matchparts[i].name);
    for (const CPartChange& c : CHANGES)
        changed.insert(c.part);
    // A part added to the list needs its row here, so that it is checked too.
    ASSERT_EQ(parts, changed);

    std::unique_ptr<CMode> mode = makemode("chicken");
    busymatch(mode.get());
    const bool steering = smartcpu;
    CMatchSnapshot snap;
    snap.save();
    const uint64_t saved = matchchecksum();
    for (const CPartChange& c : CHANGES) {
        SCOPED_TRACE(c.part);
        const CStatePart& part = namedpart(c.part);
        if (!part.hash) {
            // Only what the match did stays out of the checksum, and a restore puts it back.
            EXPECT_EQ(std::string(c.part), "statistics") << "a part of the match is not hashed";
            const std::vector<unsigned char> before = savedbytes(part);
            c.change();
            EXPECT_NE(savedbytes(part), before) << "the change misses the part";
            EXPECT_EQ(matchchecksum(), saved) << "the part is in the checksum";
            snap.restore();
            EXPECT_EQ(savedbytes(part), before) << "the restore misses the part";
            continue;
        }
        c.change();
        EXPECT_NE(matchchecksum(), saved) << "the checksum misses the part";
        snap.restore();
        EXPECT_EQ(matchchecksum(), saved) << "the restore misses the part";
    }
    smartcpu = steering;
    cleanupmatch();
}

// Saving into a used snapshot and restoring over a match that lost players and effects
// take no memory from the heap.
TEST_F(MatchStateTest, SnapshotsAllocateNothing) {
    std::unique_ptr<CMode> mode = makemode("lives");
    busymatch(mode.get());
    CMatchSnapshot snap;
    snap.save();
    removeplayer(players.list[0]);
    eyecandy.clear();
    startcountingallocations();
    snap.restore();
    snap.save();
    snap.restore();
    EXPECT_EQ(stopcountingallocations(), 0);
    EXPECT_EQ(players.count, 4);
    cleanupmatch();
}

// Two machines (or two runs) with other key bindings agree on the checksum: the players
// read their frame's controls, never their keys, while a match is stepped.
TEST_F(MatchStateTest, KeyBindingsStayOutOfTheChecksum) {
    std::unique_ptr<CMode> mode = makemode("frag");
    busymatch(mode.get());
    const uint64_t usual = matchchecksum();
    cleanupmatch();
    keybindings[0][ACTION_LEFT] = SDLK_z;
    keybindings[2][ACTION_JUMP] = SDLK_F5;
    busymatch(mode.get());
    EXPECT_EQ(matchchecksum(), usual);
    setdefaultkeys();
    cleanupmatch();
}

} // namespace
