// What players see of the roster: each machine's line in words, the host's choice, and
// the small view of names and round trips over an online match.

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/video.h"
#include "online/lobbyview.h"
#include "support/headlessmatch.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Three machines: the host with slots 1 and 4, Bo with slot 2, Cy gone and without a slot.
CRoster threemachines() {
    CRoster r;
    r.machines = 3;
    strcpy(r.names[0], "Anna");
    strcpy(r.names[1], "Bo");
    strcpy(r.names[2], "Cy");
    r.slots[0] = 0x9;
    r.slots[1] = 0x2;
    r.pings[0] = 0;
    r.pings[1] = 87;
    r.pings[2] = PACKET_NOPING;
    r.players = 4;
    r.mode = 2;
    r.limit = 5;
    strcpy(r.level, "arena.map");
    return r;
}

TEST(LobbyView, EachMachineIsSaidInWords) {
    const CRoster r = threemachines();
    struct Case {
        int index;
        const char* name;
        const char* slots;
        const char* ping;
    };
    const Case cases[] = {
        {0, "Anna (host)", "slots 1 4", "host"},
        {1, "Bo", "slot 2", "87 ms"},
        {2, "Cy", "no slot", "gone"},
        {3, "", "no slot", "gone"}, // not listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        char text[LOBBY_TEXTSIZE];
        rostername(r, c.index, text, sizeof text);
        EXPECT_STREQ(text, c.name);
        rosterslots(r, c.index, text, sizeof text);
        EXPECT_STREQ(text, c.slots);
        rosterping(r, c.index, text, sizeof text);
        EXPECT_STREQ(text, c.ping);
    }
    char choice[2 * LOBBY_TEXTSIZE];
    rosterchoice(r, choice, sizeof choice);
    EXPECT_STREQ(choice, "level arena.map, mode lives, limit 5");
    CRoster nolimit = r;
    nolimit.mode = 4;
    nolimit.limit = 0;
    rosterchoice(nolimit, choice, sizeof choice);
    EXPECT_STREQ(choice, "level arena.map, mode nolimit");
}

// threemachines() as its second watcher sees it: two watchers, Dag and this machine.
CRoster watchedbytwo() {
    CRoster r = threemachines();
    r.watchers = 2;
    strcpy(r.watchernames[0], "Dag");
    strcpy(r.watchernames[1], "Edwina Maria");
    r.watcherpings[0] = 12;
    r.watcherpings[1] = PACKET_NOPING;
    r.mywatcher = 1;
    return r;
}

TEST(LobbyView, EachWatcherIsSaidInWords) {
    const CRoster r = watchedbytwo();
    struct Case {
        int w;
        const char* name;
        const char* ping;
    };
    const Case cases[] = {
        {0, "Dag", "12 ms"},
        {1, "Edwina Maria", "gone"},
        {2, "", "gone"},  // not listed
        {-1, "", "gone"}, // no line at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        char name[LOBBY_TEXTSIZE], ping[LOBBY_TEXTSIZE];
        rosterwatcher(r, c.w, name, ping, sizeof name);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ping, c.ping);
    }
}

class LobbyViewDrawing : public CHeadlessMatchTest {
  protected:
    void TearDown() override {
        showfps = false;
        CHeadlessMatchTest::TearDown();
    }
};

// The view shows while Tab is held or with the frame-rate line, and is drawn at the top
// right below the first line: a line per machine, right-aligned, this machine's in the
// highlight font; nothing anywhere else.
TEST_F(LobbyViewDrawing, TheMachinesViewIsDrawnSmallAtTheTopRight) {
    loadfixturefonts();
    EXPECT_FALSE(machinesviewshown());
    keys[SDLK_TAB] = 1;
    EXPECT_TRUE(machinesviewshown());
    keys[SDLK_TAB] = 0;
    showfps = true;
    EXPECT_TRUE(machinesviewshown());
    showfps = false;

    clearscreen();
    drawmachinesview(threemachines(), 1);
    const int h = font0.height();
    ASSERT_GT(h, 0);
    const char colours[] = {'g', 'r', 'g'}; // Bo is this machine
    int rightmost[3] = {};
    for (int line = 0; line < 3; line++) {
        SCOPED_TRACE(line);
        const int top = (line + 1) * h, bottom = top + h - 1;
        EXPECT_TRUE(screenhas(SCREEN_WIDTH / 2, top, SCREEN_WIDTH - 1, bottom, colours[line]));
        EXPECT_FALSE(screenhas(SCREEN_WIDTH / 2, top, SCREEN_WIDTH - 1, bottom,
                               colours[line] == 'g' ? 'r' : 'g'));
        for (int x = SCREEN_WIDTH - 1; x >= 0 && !rightmost[line]; x--)
            if (screenhas(x, top, x, bottom, colours[line])) rightmost[line] = x;
    }
    EXPECT_EQ(rightmost[0], rightmost[1]) << "the lines end at one column";
    EXPECT_EQ(rightmost[1], rightmost[2]);
    EXPECT_LT(rightmost[0], SCREEN_WIDTH - 8) << "kept off the edge";
    for (char c : {'g', 'r'}) {
        EXPECT_FALSE(screenhas(0, 0, SCREEN_WIDTH - 1, h - 1, c)) << "the top line is the mode's";
        EXPECT_FALSE(screenhas(0, h, SCREEN_WIDTH / 2 - 1, 4 * h - 1, c))
            << "the left is the HUD's";
        EXPECT_FALSE(screenhas(0, 4 * h, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, c));
    }
}

// The roster in the small font: the machines, then the watchers in the same columns,
// then the host's choice; a watcher's own line is highlighted and no machine's is,
// whatever peer index it holds.
TEST_F(LobbyViewDrawing, TheWatchersAreListedBelowTheMachines) {
    loadfixturefonts();
    const int h = font0.height(), x = 20, top = 40;
    ASSERT_GT(h, 0);
    const CRoster alone = threemachines();
    clearscreen();
    EXPECT_EQ(drawroster(alone, 1, font0, font2, x, top, SCREEN_HEIGHT),
              top + 3 * h + font2.height())
        << "without watchers the choice follows the machines";
    EXPECT_TRUE(screenhas(x, top + 3 * h, SCREEN_WIDTH - 1, top + 3 * h + font2.height() - 1, 'b'));

    const CRoster r = watchedbytwo();
    clearscreen();
    const int bottom = drawroster(r, 0, font0, font2, x, top, SCREEN_HEIGHT);
    EXPECT_EQ(bottom, top + 5 * h + font2.height());
    // Anna, Bo, Cy, Dag, then this machine.
    const char colours[] = {'g', 'g', 'g', 'g', 'r'};
    // The columns: past the widest name and the widest of the slots and "watching".
    const int namewidth = font0.width("Edwina Maria");
    const int slotswidth = std::max(font0.width("slots 1 4"), font0.width("watching"));
    const int slotsx = x + namewidth + 16, pingx = slotsx + slotswidth + 16;
    for (int line = 0; line < 5; line++) {
        SCOPED_TRACE(line);
        const int y0 = top + line * h, y1 = y0 + h - 1;
        const char c = colours[line];
        EXPECT_TRUE(screenhas(x, y0, x + 1, y1, c)) << "a name";
        EXPECT_FALSE(screenhas(x, y0, SCREEN_WIDTH - 1, y1, c == 'g' ? 'r' : 'g'));
        EXPECT_TRUE(screenhas(slotsx, y0, slotsx + 1, y1, c)) << "the slots or \"watching\"";
        EXPECT_TRUE(screenhas(pingx, y0, pingx + 1, y1, c)) << "the round trip";
        EXPECT_FALSE(screenhas(slotsx - 8, y0, slotsx - 1, y1, c)) << "a gap before the slots";
        EXPECT_FALSE(screenhas(pingx - 8, y0, pingx - 1, y1, c)) << "a gap before the round trip";
    }
    EXPECT_TRUE(screenhas(x, top + 5 * h, SCREEN_WIDTH - 1, bottom - 1, 'b')) << "the choice";
    EXPECT_FALSE(screenhas(x, top + 5 * h, SCREEN_WIDTH - 1, bottom - 1, 'g'));

    // In the menu's large font: drawn so while the lines fit above the row given; with
    // watchers that would pass it, all in the small font. A roster without watchers is
    // drawn as asked whatever room it has.
    const int tall = font2.height(), small = h;
    struct Fit {
        const char* what;
        bool watched;
        int room;  // rows from top to the bottom given
        char ink;  // of the lines drawn
        int below; // rows from top to the row drawroster returns
    };
    const Fit fits[] = {
        {"watchers with room", true, 6 * tall, 'b', 6 * tall},
        {"watchers without room", true, 6 * tall - 1, 'g', 6 * small},
        {"no watchers without room", false, 1, 'b', 4 * tall},
    };
    for (const Fit& f : fits) {
        SCOPED_TRACE(f.what);
        clearscreen();
        const CRoster shown = f.watched ? r : alone;
        EXPECT_EQ(drawroster(shown, 1, font2, font2, x, top, top + f.room) - top, f.below);
        for (char c : {'b', 'g'})
            EXPECT_EQ(screenhas(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, c), c == f.ink) << c;
    }

    // The view over the match lists them after the machines, this watcher's line red.
    clearscreen();
    drawmachinesview(r, 0);
    for (int line = 0; line < 5; line++) {
        SCOPED_TRACE(line);
        const int y0 = (line + 1) * h, y1 = y0 + h - 1;
        EXPECT_TRUE(screenhas(SCREEN_WIDTH / 2, y0, SCREEN_WIDTH - 1, y1, colours[line]));
        EXPECT_FALSE(screenhas(SCREEN_WIDTH / 2, y0, SCREEN_WIDTH - 1, y1,
                               colours[line] == 'g' ? 'r' : 'g'));
    }
    EXPECT_FALSE(screenhas(0, 6 * h, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 'g'));
    EXPECT_FALSE(screenhas(0, 6 * h, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 'r'));
}

} // namespace
