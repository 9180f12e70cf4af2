// What players see of the roster: each machine's line in words, the host's choice, and
// the small view of names and round trips over an online match.

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/video.h"
#include "online/lobbyview.h"
#include "support/headlessmatch.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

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

} // namespace
