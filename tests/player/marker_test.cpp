// The slot number over each player, for telling the players apart without colour.

#include "gfx/font.h"
#include "playerfixture.h"
#include "support/testsupport.h"

namespace {

class MarkerTest : public CPlayerFixture {
  protected:
    void TearDown() override {
        showmarkers = false;
        CPlayerFixture::TearDown();
    }
    // Whether font0 (green in the fixture) shows in the columns x0..x1 above row top.
    static bool markerover(int x0, int x1, int top) {
        return screenhas(x0, top - 12, x1, top - 1, 'g');
    }
};

TEST_F(MarkerTest, NumberShowsAboveThePlayerAndAcrossTheEdge) {
    struct Case {
        const char* what;
        bool markers;
        int slot;
        float x;
        bool first, second; // a marker over the image at x, and at the right edge
    } cases[] = {
        {"markers off: nothing", false, 1, 300, false, false},
        {"markers on: over the player", true, 1, 300, true, false},
        {"no slot known: nothing", true, 0, 300, false, false},
        // Centred over each image: whichever copy has its middle on the screen shows it.
        {"across the left edge, middle on the left", true, 3, -10, true, false},
        {"across the left edge, middle on the right", true, 3, -20, false, true},
    };
    CPlayer* p = addplayer(0, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearscreen();
        showmarkers = c.markers;
        p->slotnumber = c.slot;
        p->x = c.x, p->y = 100, p->inair = false, p->velx = 0;
        p->draw();
        const int top = 100 - 4;
        const int left = static_cast<int>(c.x) - 1;
        EXPECT_EQ(markerover(left < 0 ? 0 : left, left + 31, top), c.first);
        EXPECT_EQ(markerover(610, 639, top), c.second);
        EXPECT_FALSE(screenhas(0, top, 639, 479, 'g')) << "nothing over the player itself";
    }
}

TEST_F(MarkerTest, NumberFollowsTheBounce) {
    CPlayer* p = addplayer(300, 100);
    p->slotnumber = 2;
    showmarkers = true;
    yoffset = 20;
    clearscreen();
    p->draw();
    EXPECT_TRUE(markerover(299, 330, 100 + 20 - 4));
    EXPECT_FALSE(screenhas(0, 0, 639, 100 - 4 - 1 + 20 - 12, 'g'));
    yoffset = 0;
}

} // namespace
