// The smart steering of computer players against the classic one, on small levels where
// the classic steering gets stuck: it must get past what stops the classic one.

#include "player/steermemory.h"
#include "playerfixture.h"

#include <gtest/gtest.h>

namespace {

class SmartSteer : public CPlayerFixture {
  protected:
    void TearDown() override {
        smartcpu = false;
        CPlayerFixture::TearDown();
    }
};

TEST_F(SmartSteer, GetsPastWhatStopsTheClassicSteering) {
    struct Case {
        const char* what;
        int wallrows; // the wall at column 10 fills rows 13 - wallrows .. 12
        bool smart;
        bool crosses; // the computer player gets right of the wall at some time
    } cases[] = {
        {"classic: pushes into a low wall", 2, false, false},
        {"smart: jumps the low wall", 2, true, true},
        {"classic: pushes into a wall up to the sky", 13, false, false},
        {"smart: goes round a wall up to the sky, across the screen edge", 13, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players.count = 0;
        fillall(TILE_EMPTY);
        fillrow(13, FIXTURE_WALL);
        fillrow(14, FIXTURE_WALL);
        for (int r = 13 - c.wallrows; r < 13; r++)
            setcell(10, r, FIXTURE_WALL);
        smartcpu = c.smart;
        CPlayer* me = addstanding(200.0f, 13);
        CPlayer* target = addstanding(420.0f, 13); // a human who does nothing
        me->cpu = true;
        bool crossed = false;
        for (int f = 0; f < 600; f++) {
            me->move();
            target->move();
            crossed = crossed || (me->x >= 352.0f && me->x <= 610.0f && me->y > 300.0f);
        }
        EXPECT_EQ(crossed, c.crosses) << "x " << me->x;
        delete me;
        delete target;
        players.count = 0;
    }
}

// Under a target high above and far to the side the classic steering waits; the smart
// one sets off toward it.
TEST_F(SmartSteer, HeadsForATargetHighAboveInsteadOfWaiting) {
    fillall(TILE_EMPTY);
    fillrow(13, FIXTURE_WALL);
    for (int c = 14; c < 18; c++)
        setcell(c, 10, FIXTURE_PLATFORM);
    CPlayer* me = addstanding(100.0f, 13);
    CPlayer* target = addstanding(480.0f, 10);
    me->cpu = true;
    for (bool smart : {false, true}) {
        smartcpu = smart;
        me->cpusteer();
        if (smart) me->smartsteer();
        EXPECT_EQ(me->cpuright, smart) << (smart ? "smart" : "classic");
        EXPECT_FALSE(me->cpuleft);
    }
    (void)target;
}

} // namespace
