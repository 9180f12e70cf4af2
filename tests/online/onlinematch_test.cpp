// The game's side of an online match: a joiner taking the host's terms, and the demo a
// match out of step leaves behind.

#include "core/rng.h"
#include "core/settings.h"
#include "demo/demoplay.h"
#include "demo/demorecord.h"
#include "gfx/resources.h"
#include "level/map.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "modes/mode.h"
#include "online/onlinedesync.h"
#include "online/onlinematch.h"
#include "online/onlinesettings.h"
#include "player/steermemory.h"
#include "shell/cmdline.h"
#include "support/headlessmatch.h"
#include "support/matchfixture.h"
#include "support/matchrun.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A level file: 20 x 15 tiles as 32-bit integers, row by row, all tile 0 but one.
std::string levelbytes(int blockedtile) {
    // Each tile takes four bytes, so the file is 1200 bytes long and starts out as tile 0
    // throughout.
    std::string bytes(20 * 15 * 4, '\0');
    // Only the lowest byte of the tile's little-endian integer is set, which makes its value 1:
    // tile 5 begins at byte 20.
    bytes[static_cast<size_t>(blockedtile) * 4] = 1;
    return bytes;
}

// Gives each test two small levels that differ in which tile is 1, all five modes, and known
// settings for this machine. The host's terms differ from those settings, so both taking them and
// giving them back can be seen.
class OnlineTermsTest : public CHeadlessMatchTest {
  protected:
    // The order matters: the levels must be on disk before the rescan can list them, and listed
    // before findlevel can return one.
    void SetUp() override {
        CHeadlessMatchTest::SetUp();
        dir.write("maps/a.map", levelbytes(0));
        dir.write("maps/b.map", levelbytes(5));
        work = new CWorkDir(dir.path());
        maplist.rescan();
        // The global table only borrows these pointers; the fixture's modes array owns the modes.
        for (int i = 0; i < NUM_GAMEMODES; i++)
            gamemodes[i] = modes[i].get();
        currentmodeindex = 0;
        currentmode = gamemodes[0];
        numplayers = 2;
        numcpus = 0;
        winnertimer = 100;
        maplist.current = findlevel("maps/a.map");
        capturelog([] { map.loadmap("maps/a.map"); });
    }
    // The working directory is given up first, while the temporary folder still exists, and the
    // second rescan then drops that folder's levels from the list.
    void TearDown() override {
        delete work;
        maplist.rescan();
        // The modes die with the fixture, so the global table must not keep pointing at them.
        for (CMode*& mode : gamemodes)
            mode = nullptr;
        CHeadlessMatchTest::TearDown();
    }

    // What the host would send: four players, one a computer, the chicken mode on b.map.
    COnlineTerms hostterms() {
        COnlineTerms t;
        snprintf(t.header.gameversion, sizeof t.header.gameversion, "%s", DEMO_GAMEVERSION);
        t.header.numplayers = 4;
        t.header.numcpus = 1;
        t.header.modeindex = 3;
        t.header.smartcpu = true;
        t.header.limit = 1500;
        t.header.winnertimer = 40;
        t.header.seed = 99;
        snprintf(t.header.levelname, sizeof t.header.levelname, "maps/b.map");
        // Both hashes are taken from this machine's own data, so the unchanged terms are
        // acceptable and a test can spoil just one of them. The relative path needs SetUp to have
        // run.
        EXPECT_TRUE(hashfile("maps/b.map", &t.header.levelhash));
        t.header.tilesethash = tiletypehash();
        return t;
    }

    CTempDir dir;
    // A plain pointer, because it has to be deleted in TearDown, before dir is destroyed along
    // with the fixture.
    CWorkDir* work = nullptr;
    // The order is the mode index that the terms carry: index 3 is chicken.
    std::unique_ptr<CMode> modes[NUM_GAMEMODES] = {makemode("frag"), makemode("time"),
                                                   makemode("lives"), makemode("chicken"),
                                                   makemode("nolimit")};
};

TEST_F(OnlineTermsTest, AJoinerPlaysTheHostsSettingsOnTheHostsLevelAndGetsItsOwnBack) {
    char why[ONLINE_LINESIZE] = "";
    bool ok = false;
    capturelog([&] { ok = acceptonlineterms(hostterms(), why, sizeof why); });
    ASSERT_TRUE(ok) << why;
    EXPECT_TRUE(onlinetermsheld()) << "the menu must not remember the host's settings";
    EXPECT_EQ(numplayers, 4);
    EXPECT_EQ(numcpus, 1);
    EXPECT_EQ(currentmodeindex, 3);
    EXPECT_EQ(currentmode, gamemodes[3]);
    EXPECT_EQ(*currentmode->limitfield(), 1500);
    EXPECT_TRUE(smartcpu);
    EXPECT_EQ(winnertimer, 40);
    EXPECT_STREQ(maplist.current->filename, "maps/b.map");
    // The file runs row by row but map.tiles runs column by column. Tile 5 of the file is column 5
    // of the top row, hence 5 * MAP_ROWS here.
    EXPECT_EQ(map.tiles[5 * MAP_ROWS], 1) << "the host's level is loaded";

    capturelog([] { endonline(); }); // puts this machine's own settings back
    EXPECT_FALSE(onlinetermsheld());
    EXPECT_EQ(numplayers, 2);
    EXPECT_EQ(numcpus, 0);
    EXPECT_EQ(currentmode, gamemodes[0]);
    EXPECT_FALSE(smartcpu);
    EXPECT_EQ(winnertimer, 100);
    EXPECT_STREQ(maplist.current->filename, "maps/a.map");
    EXPECT_EQ(map.tiles[0], 1) << "this machine's level is back";
}

TEST_F(OnlineTermsTest, TermsThisMachineCannotPlayAreRefusedWithTheReason) {
    // Each row spoils terms that would otherwise be accepted, so the reason given must come from
    // that one change.
    const struct Row {
        const char* shows;
        void (*change)(COnlineTerms&);
        const char* why;
    } rows[] = {
        {"another game version",
         [](COnlineTerms& t) {
             snprintf(t.header.gameversion, sizeof t.header.gameversion, "0.9");
         },
         "the game versions differ"},
        {"a level that is not here",
         [](COnlineTerms& t) {
             // SetUp writes only a.map and b.map, so this path is in no list.
             snprintf(t.header.levelname, sizeof t.header.levelname, "maps/c.map");
         },
         "the joiner has no level maps/c.map"},
        {"a level with other bytes", [](COnlineTerms& t) { t.header.levelhash ^= 1; },
         "the joiner's level maps/b.map differs from the host's"},
        {"other tile types", [](COnlineTerms& t) { t.header.tilesethash ^= 1; },
         "the joiner's tile types differ from the host's"},
        {"a mode past the last", [](COnlineTerms& t) { t.header.modeindex = NUM_GAMEMODES; },
         "the host's settings are out of range for the joiner"},
        {"a negative mode", [](COnlineTerms& t) { t.header.modeindex = -1; },
         "the host's settings are out of range for the joiner"},
        {"five players", [](COnlineTerms& t) { t.header.numplayers = 5; },
         "the host's settings are out of range for the joiner"},
        {"one player", [](COnlineTerms& t) { t.header.numplayers = 1; },
         "the host's settings are out of range for the joiner"},
        {"computers with three players",
         [](COnlineTerms& t) {
             // Neither number is refused alone: three players without computers are accepted in a
             // later test, and so is one computer among four players. Only the pair is out of
             // range.
             t.header.numplayers = 3;
             t.header.numcpus = 1;
         },
         "the host's settings are out of range for the joiner"},
        {"a level path without its end",
         [](COnlineTerms& t) { memset(t.header.levelname, 'a', sizeof t.header.levelname); },
         "the host's settings are out of range for the joiner"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        // Fresh terms for every row, so that one row's damage does not reach the next.
        COnlineTerms t = hostterms();
        row.change(t);
        char why[ONLINE_LINESIZE] = "";
        // Starts out true, so a call that never ran could not pass for a refusal.
        bool ok = true;
        capturelog([&] { ok = acceptonlineterms(t, why, sizeof why); });
        EXPECT_FALSE(ok);
        EXPECT_STREQ(why, row.why);
        // Nothing of the refused terms stays.
        EXPECT_EQ(numplayers, 2);
        EXPECT_EQ(currentmode, gamemodes[0]);
        EXPECT_STREQ(maplist.current->filename, "maps/a.map");
        // Tile 0 is 1 in a.map and 0 in b.map, so this fails if the refused level was left loaded.
        EXPECT_EQ(map.tiles[0], 1) << "this machine's level is back";
    }
}

TEST_F(OnlineTermsTest, TheHostsTermsCarryItsSettingsAndItsCommandLine) {
    seedrandom(4242);
    // Differs from the 2 set in SetUp, and is playable because numcpus is still 0.
    numplayers = 3;
    char error[DEMO_ERRORSIZE] = "";
    COnlineTerms plain;
    ASSERT_TRUE(makeonlineterms(&plain, error, sizeof error)) << error;
    EXPECT_EQ(plain.header.seed, 4242u);
    EXPECT_EQ(plain.header.numplayers, 3);
    EXPECT_STREQ(plain.header.levelname, "maps/a.map");
    EXPECT_EQ(plain.delay, COnlineTerms().delay) << "the session's own default";
    EXPECT_TRUE(plain.droppedtocomputer);
    // What a joiner takes from these terms is what it is checked against.
    char why[ONLINE_LINESIZE] = "";
    bool ok = false;
    capturelog([&] { ok = acceptonlineterms(plain, why, sizeof why); });
    EXPECT_TRUE(ok) << why;

    // The command line's drop option has the opposite sense to the term: droppedleave true gives
    // droppedtocomputer false.
    commandline.inputdelay = 3;
    commandline.droppedleave = true;
    COnlineTerms set;
    ASSERT_TRUE(makeonlineterms(&set, error, sizeof error)) << error;
    EXPECT_EQ(set.delay, 3);
    EXPECT_FALSE(set.droppedtocomputer);
    // The command line is global, so the defaults are put back for the tests that follow.
    commandline = CCommandLine();
}

TEST_F(OnlineTermsTest, TheOutOfStepDemoGoesNextToTheSettingsFile) {
    CTempDir home;
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the string getenv returned; afterwards old only tells
    // whether the variable was set at all.
    const std::string kept = old ? old : "";
    // Neither deep nor config exists yet, so saving succeeds only if the whole chain of folders is
    // made.
    setenv("XDG_CONFIG_HOME", (home.path() + "/deep/config").c_str(), 1);
    char path[1024];
    desyncdemopath(4321, path, sizeof path);
    EXPECT_EQ(std::string(path), home.path() + "/deep/config/bopfray/desync-4321.bfd");
    CDemo demo;
    demo.settings = hostterms().header;
    demo.frames.assign(10, 0);
    demo.finalchecksum = 0;
    char error[DEMO_ERRORSIZE] = "";
    EXPECT_TRUE(savedemo(path, demo, error, sizeof error)) << "the folder was made: " << error;
    // A variable that was unset is removed again, not left behind as an empty string.
    if (old)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

class DesyncDemoTest : public CHeadlessMatchTest {};

// The demo is made by stepping frames without a screen, as an online match does; --play
// replays it through the drawn match frame, and must reach every checksum it holds.
TEST_F(DesyncDemoTest, ReplaysExactlyThroughTheDrawnMatch) {
    // The replay draws its frames, so fonts and pictures are needed even without a screen.
    loadfixturefonts();
    usestandinpictures();
    loadshippedlevel(shippedlevels()[0]);
    std::unique_ptr<CMode> mode = makemode("chicken");
    currentmode = mode.get();
    numplayers = 4;
    numcpus = 2;

    // These terms fill in only version, seed and winner timer; the mode, the level and the player
    // counts are the globals set above.
    COnlineTerms terms;
    snprintf(terms.header.gameversion, sizeof terms.header.gameversion, "%s", DEMO_GAMEVERSION);
    terms.header.seed = 1234;
    terms.header.winnertimer = 77;
    // Unlike the 77 in the terms, so a leftover value carried into the demo would not go
    // unnoticed.
    winnertimer = 5; // what a match before this one left
    std::vector<CFrameControls> frames;
    for (uint32_t f = 0; f < 1100; f++)
        frames.push_back(madeupcontrols(3, 0x3f, f)); // the two human slots
    // Three bits a slot: 0x3f covers slots 0 and 1, leaving 2 and 3 to the computers.
    const CDemo demo = desyncdemo(terms, frames);
    // The run is long enough for one block checksum, so the replay is compared with more than the
    // final one.
    ASSERT_EQ(demo.blocks.size(), 1u);
    ASSERT_EQ(demo.frames.size(), frames.size());

    // What applydemo does before --play replays it.
    seedrandom(demo.settings.seed);
    winnertimer = demo.settings.winnertimer;
    const CDemoResult r = replaydemo(demo, false);
    EXPECT_EQ(r.frames, frames.size());
    // Zero means that no block differed.
    EXPECT_EQ(r.firstbadblock, 0);
    EXPECT_EQ(r.checksum, demo.finalchecksum);

    // Back to two players and no computers, since these globals outlive the test.
    numplayers = 2;
    numcpus = 0;
}

} // namespace
