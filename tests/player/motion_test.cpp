// The motion step: gravity, the wrap at the side edges, walls, ceilings, floors, platforms,
// leaving the screen at the top and bottom, and placing players.

#include "effects/corpse.h"
#include "player/playerfixture.h"

#include <gtest/gtest.h>

namespace {

using MotionTest = CPlayerFixture;

// No tile in the case.
const int NONE = -1;

} // namespace

// A rise covers the sum of its per-frame speeds, because a frame first moves the player by vely
// and then adds 0.4 of gravity. From -9.0 the steps are 9.0, 8.6 and so on down to 0.2: 23 steps
// averaging 4.6, so 105.8 pixels. From -4.5 they run down to 0.1: 12 steps averaging 2.3, so 27.6.
TEST_F(MotionTest, FreeRisesTurnAfterTheirSum) {
    struct Case {
        const char* what;
        float vely;
        int frames;
        float rise; // pixels
    } cases[] = {
        {"a jump: 9.0 + 8.6 + ... + 0.2", -9.0f, 23, 105.8f},
        {"a low stomp bounce or respawn hop", -4.5f, 12, 27.6f},
    };
    CPlayer* p = addplayer(300, 300);
    for (const Case& c : cases) {
        p->y = 300, p->vely = c.vely, p->inair = true;
        float last = p->y;
        for (int f = 0; f < c.frames; f++) {
            p->collidemap();
            ASSERT_LT(p->y, last) << c.what << ": still rising in frame " << f + 1;
            last = p->y;
        }
        EXPECT_NEAR(300.0f - p->y, c.rise, 1e-3f) << c.what;
        // The last upward step was 0.2 or 0.1, so gravity has already turned vely to +0.2 or +0.3
        // and this step goes down.
        p->collidemap();
        EXPECT_GE(p->y, last) << c.what << ": turns in the next frame";
    }
}

TEST_F(MotionTest, SideEdgesWrapAndWallsStopAtTheSeam) {
    // The box covers x to x + 29, so 610 is the last place where it fits on the 640 pixel screen.
    // The two wraps differ in the fraction: 608 + 3.5 = 611.5 must come out at -28, not at -28.5,
    // while -27 - 2.5 = -29.5 keeps its half and comes out at 610.5. In the rounding case floats
    // near 611 lie about 0.00006 apart, so the sum would land on 611 itself; the expected
    // 610.99994 is the next float below.
    struct Case {
        const char* what;
        int column, tile; // a full column of that tile, or NONE
        float x, velx, expectx, expectvelx;
    } cases[] = {
        {"trunc(x) = 611 continues at -28", NONE, 0, 608, 3.5f, -28, 3.5f},
        {"610.9 is still on the screen", NONE, 0, 607, 3.9f, 610.9f, 3.9f},
        {"-29.5 continues at 610.5", NONE, 0, -27, -2.5f, 610.5f, -2.5f},
        {"-29 is still on the screen", NONE, 0, -27, -2, -29, -2},
        {"-29.0000032 + 640 rounds to 611 in floats: kept below it", NONE, 0, -28.0000038f,
         -0.999999344f, 610.99994f, -0.999999344f},
        {"a wall in column 0 stops a player running right across the seam at 610", 0, FIXTURE_WALL,
         608, 4, 610, 0},
        {"a wall in column 19 stops a player running left across the seam at 0", 19, FIXTURE_WALL,
         2, -4, 0, 0},
        {"a wall stops a runner on the last free pixel column before it", 5, FIXTURE_WALL, 127, 4,
         130, 0},
        {"a wall stops a runner from the right on the first free column after it", 5, FIXTURE_WALL,
         194, -4, 192, 0},
        {"a platform never blocks sideways", 5, FIXTURE_PLATFORM, 127, 4, 131, 4},
        {"-0.5 reads its left edge in column 20, off the grid and passable", 19, FIXTURE_WALL, 1.5f,
         -2, -0.5f, -2},
    };
    CPlayer* p = addplayer(0, 200);
    for (const Case& c : cases) {
        fillall(TILE_EMPTY);
        if (c.column != NONE) fillcolumn(c.column, c.tile);
        // With vely 0 the first frame adds no height, as gravity only counts from the next move.
        // That is why y must still be 200 below, whatever happened sideways.
        p->x = c.x, p->velx = c.velx, p->y = 200, p->vely = 0, p->inair = true;
        p->collidemap();
        EXPECT_FLOAT_EQ(p->x, c.expectx) << c.what;
        EXPECT_FLOAT_EQ(p->velx, c.expectvelx) << c.what;
        // The range is half open: -29 is allowed, 611 is not. The soak test holds its players to
        // the same limits.
        EXPECT_GE(p->x, -29.0f) << c.what;
        EXPECT_LT(p->x, 611.0f) << c.what;
        // The columns under the stopped box are free: it must not stand on the wall.
        EXPECT_TRUE(p->inair) << c.what;
        EXPECT_FLOAT_EQ(p->y, 200.0f) << c.what;
    }
}

// At y 160 the box fills rows 160 to 185, inside tile row 5. Moving from x 127 to 131 puts its
// last pixel column on 160, the first of column 5. Tested against the new rows, the wall would
// stop the runner at 130 and there would be no landing or bump to see.
TEST_F(MotionTest, SidewaysTestUsesTheRowsOfTheFrameStart) {
    // A single wall tile in column 5; the runner's box starts in row 5 only and enters the
    // tile's row in this frame: it is not stopped sideways but meets the tile vertically.
    struct Case {
        const char* what;
        int row;
        // Falling 10 puts the bottom edge at 195, inside row 6, so the player is set to 166, where
        // the edge is 191, just above the tile at 192. Rising 9 puts the head at 151, inside row
        // 4, which ends at 159; it is set back to 161, one pixel clear.
        float vely, expecty;
        bool inair;
    } cases[] = {
        {"feet reaching the row below land on the tile", 6, 10, 166, false},
        {"a head reaching the row above bumps under the tile", 4, -9, 161, true},
    };
    for (const Case& c : cases) {
        fillall(TILE_EMPTY);
        setcell(5, c.row, FIXTURE_WALL);
        cleanupmatch();
        CPlayer* p = addplayer(127, 160);
        p->velx = 4, p->vely = c.vely, p->inair = true;
        p->collidemap();
        EXPECT_FLOAT_EQ(p->x, 131.0f) << c.what;
        EXPECT_FLOAT_EQ(p->velx, 4.0f) << c.what;
        EXPECT_FLOAT_EQ(p->y, c.expecty) << c.what;
        EXPECT_EQ(p->inair, c.inair) << c.what;
    }
}

// A step that ends above the screen follows other rules: x is held between 0 and 610 instead of
// wrapping, and tiles are ignored. Gravity goes on as usual, so -9.0 becomes -8.6. The start at y
// 5 lies inside the ceiling row, and the step to -4 must still go through.
TEST_F(MotionTest, AboveTheScreenNoTileStopsAndXIsKeptOnTheScreen) {
    struct Case {
        const char* what;
        float x, velx, expectx;
    } cases[] = {
        {"moves sideways", 300, 4, 304},
        {"no wrap at the right: held at 610", 608, 4, 610},
        {"no wrap at the left: held at 0", 2, -4, 0},
        {"-0.5 truncates to 0 and is left as it is", 0.5f, -1, -0.5f},
    };
    fillrow(0, FIXTURE_WALL); // a ceiling that only counts on the screen
    CPlayer* p = addplayer(0, 0);
    for (const Case& c : cases) {
        p->x = c.x, p->velx = c.velx, p->y = 5, p->vely = -9.0f, p->inair = true;
        p->collidemap();
        EXPECT_FLOAT_EQ(p->x, c.expectx) << c.what;
        EXPECT_FLOAT_EQ(p->y, -4.0f) << c.what;
        EXPECT_FLOAT_EQ(p->vely, -8.6f) << c.what;
    }
    // 31.9 + 0.4 would be 32.3, so this step reaches the cap while y is still only -68.1.
    p->y = -100, p->vely = 31.9f;
    p->collidemap();
    EXPECT_FLOAT_EQ(p->vely, 32.0f) << "the fall cap holds above the screen too";
}

// From 470 a step of 5 puts the bottom edge at 475 + 25 = 500, past 480. The re-entry replaces the
// rest of the step: x is only pulled into 0 to 610, velx is not added, and vely and inair stay.
// oldy has to follow to 0, or it would still hold the height at the bottom of the screen.
TEST_F(MotionTest, FallingOutAtTheBottomReentersAtTheTopUnadvanced) {
    struct Case {
        const char* what;
        float x, velx, expectx;
    } cases[] = {
        {"not advanced sideways", 300, 4, 300},
        {"straddling the left edge: held at 0", -10, -3, 0},
        {"past 610: held at 610", 620, 4, 610},
        {"610.5 reaches 639.5 on the right: held at 610", 610.5f, 0, 610},
    };
    CPlayer* p = addplayer(0, 0);
    for (const Case& c : cases) {
        p->x = c.x, p->velx = c.velx, p->y = 470, p->vely = 5, p->oldy = 470, p->inair = false;
        p->collidemap();
        EXPECT_FLOAT_EQ(p->x, c.expectx) << c.what;
        EXPECT_FLOAT_EQ(p->y, 0.0f) << c.what;
        EXPECT_EQ(p->oldy, 0) << c.what;
        EXPECT_FLOAT_EQ(p->vely, 5.0f) << c.what << ": no gravity in that frame";
        EXPECT_FALSE(p->inair) << c.what << ": left as it was";
    }
    p->x = 300, p->y = 450, p->vely = 5, p->inair = true;
    p->collidemap();
    EXPECT_FLOAT_EQ(p->y, 455.0f) << "a bottom edge at exactly 480 stays on the screen";
}

// A standing player keeps a vely of 1, which pushes the feet into the floor in each frame so that
// the landing is found again. The checks of y, vely and inair together cover that steady state.
TEST_F(MotionTest, StandingLandsOnTheFloorRowEveryFrame) {
    struct Case {
        const char* what;
        int column; // the floor's only tile column, or NONE for a full row
        // At 260 the right edge is 289, just inside column 9, which starts at 288. At -10 the left
        // part shows at 630, in column 19, and the right edge is 19, in column 0.
        float x;
        int row;
    } cases[] = {
        {"a floor in row 14", NONE, 300, 14},
        {"a floor in row 1, landed on from above the screen", NONE, 300, 1},
        {"only the right corner on a tile", 9, 260, 10},
        {"straddling the left edge: the left part on column 19", 19, -10, 10},
        {"straddling the left edge: the right part on column 0", 0, -10, 10},
    };
    for (const Case& c : cases) {
        fillall(TILE_EMPTY);
        if (c.column == NONE)
            fillrow(c.row, FIXTURE_WALL);
        else
            setcell(c.column, c.row, FIXTURE_WALL);
        cleanupmatch();
        CPlayer* p = addplayer(c.x, standingy(c.row) - 10);
        p->inair = true, p->vely = 0, p->airstreak = 3;
        for (int f = 0; f < 30; f++) {
            p->move();
            // Falling 10 pixels from rest takes 8 frames: 7 frames give 8.4 pixels, 8 give 11.2.
            if (f < 10) continue; // time to come down
            ASSERT_FLOAT_EQ(p->y, standingy(c.row)) << c.what << ", frame " << f;
            ASSERT_FLOAT_EQ(p->vely, 1.0f) << c.what;
            ASSERT_FALSE(p->inair) << c.what;
        }
        EXPECT_EQ(p->airstreak, 0) << c.what << ": standing ends an air combo";
        EXPECT_FLOAT_EQ(p->x, c.x) << c.what;
    }
}

// From 260 nine steps rise 66.6 to 193.4, still below the tile row that ends at 191. The tenth, of
// 5.4, would reach 188, so the head is put at 5 * 32 + 33 = 193 and vely becomes 0.
TEST_F(MotionTest, CeilingStopsTheHeadOnePixelClear) {
    struct Case {
        const char* what;
        int row;
        float y;
    } cases[] = {
        {"a ceiling in row 5, reached in the tenth frame", 5, 260},
        {"a ceiling in row 0, reached in the tenth frame", 0, 100},
    };
    for (const Case& c : cases) {
        fillall(TILE_EMPTY);
        fillrow(c.row, FIXTURE_WALL);
        cleanupmatch();
        CPlayer* p = addplayer(300, c.y);
        p->vely = -9.0f, p->inair = true;
        const float stop = static_cast<float>(c.row * 32 + 33);
        int frames = 0;
        // The count only goes up while vely is negative, so after a bump it equals the steps
        // taken. The limit of 30 ends the loop if the rise never stops.
        while (p->vely < 0 && frames++ < 30) {
            p->collidemap();
            ASSERT_GE(p->y, stop) << c.what;
        }
        EXPECT_EQ(frames, 10) << c.what;
        EXPECT_FLOAT_EQ(p->y, stop) << c.what;
        EXPECT_FLOAT_EQ(p->vely, 0.0f) << c.what;
        EXPECT_TRUE(p->inair) << c.what;
        // Two steps are needed: the first moves by 0 and only gains speed, the second falls 0.4.
        p->collidemap();
        p->collidemap();
        EXPECT_GT(p->y, stop) << c.what << ": falls from there";
    }
}

TEST_F(MotionTest, PlatformsArePassedFromBelowAndCarryFromAbove) {
    fillrow(12, FIXTURE_PLATFORM);
    fillrow(14, FIXTURE_WALL);
    CPlayer* p = addstanding(300, 14);
    p->move();
    keys[SDLK_UP] = 1;
    float top = p->y;
    // The key stays down throughout. The rise takes 23 frames and the drop of 41.8 pixels onto the
    // platform 15 more, so the remaining frames also show that holding the key starts no second
    // jump.
    for (int f = 0; f < 80; f++) {
        p->move();
        top = std::min(top, p->y);
    }
    EXPECT_NEAR(top, standingy(14) - 105.8f, 1e-3f) << "rose through the platform unhindered";
    EXPECT_FLOAT_EQ(p->y, standingy(12)) << "came down onto the platform";
    EXPECT_FALSE(p->inair);

    // Feet already inside the platform row at the frame's start: falls through.
    keys[SDLK_UP] = 0;
    p->y = standingy(12) + 5, p->vely = 0, p->inair = true;
    for (int f = 0; f < 60; f++)
        p->move();
    EXPECT_FLOAT_EQ(p->y, standingy(14));
}

TEST_F(MotionTest, FallingSpeedIsCappedAtOneTile) {
    CPlayer* p = addplayer(300, 0);
    p->vely = 0, p->inair = true;
    float fastest = 0;
    // Gaining 0.4 a frame, the fall needs 80 frames to reach 32. The level is empty, so the player
    // leaves at the bottom and re-enters at the top several times, keeping its speed.
    for (int f = 0; f < 200; f++) {
        p->collidemap();
        fastest = std::max(fastest, p->vely);
    }
    EXPECT_FLOAT_EQ(fastest, 32.0f);
}

TEST_F(MotionTest, NoFreePlaceFallsBackToTheMiddle) {
    // Platforms count as occupied for a spawn too, although players can pass through them from
    // below.
    for (int tile : {FIXTURE_WALL, FIXTURE_PLATFORM}) {
        fillall(tile);
        CPlayer* p = addplayer(0, 0);
        p->findspawn();
        EXPECT_FLOAT_EQ(p->x, 320.0f) << "tile " << tile;
        EXPECT_FLOAT_EQ(p->y, 240.0f) << "tile " << tile;
        cleanupmatch();
    }
}

TEST_F(MotionTest, RespawnLeavesACorpseAndHopsUpLocked) {
    fillall(FIXTURE_WALL); // the only place left is the fallback
    CPlayer* p = addplayer(123.5f, 200.25f);
    // These values differ from what a respawn must leave, so a field it forgets to set fails
    // below. The animation and steering fields are set to unusual values for the opposite reason:
    // they must survive.
    p->velx = 3, p->vely = 1, p->inair = false, p->jumplatch = false;
    p->streak = 4, p->airstreak = 2;
    p->spriteindex = 5, p->animtimer = 3, p->inputdir = -1, p->cpuleft = true;
    p->respawn();
    ASSERT_EQ(eyecandy.count, 1);
    auto* corpse = dynamic_cast<CEyecandyCorpse*>(eyecandy.list[0]);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->sprite, p->sprites[POSE_DEAD]);
    EXPECT_FLOAT_EQ(corpse->x, 123.5f);
    EXPECT_FLOAT_EQ(corpse->y, 225.25f) << "the bottom edge of the place of death";

    EXPECT_FLOAT_EQ(p->x, 320.0f);
    EXPECT_FLOAT_EQ(p->y, 240.0f);
    EXPECT_EQ(p->oldy, 240) << "stomps later in the frame see the new place";
    EXPECT_FLOAT_EQ(p->velx, 0.0f);
    EXPECT_FLOAT_EQ(p->vely, -4.5f);
    EXPECT_EQ(p->streak, 0);
    EXPECT_EQ(p->airstreak, 0);
    EXPECT_TRUE(p->inair);
    EXPECT_TRUE(p->jumplatch);
    EXPECT_EQ(p->spriteindex, 5) << "the animation is not reset";
    EXPECT_EQ(p->animtimer, 3);
    EXPECT_EQ(p->inputdir, -1);
    EXPECT_TRUE(p->cpuleft);
}
