// Corpses: landing on blocking and platform tiles, lying and going, falling off the
// screen, and the flying corpse that meets nothing.

#include "core/bounce.h"
#include "effectfixture.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "level/map.h"

#include <gtest/gtest.h>

namespace {

#define WALL 1  // fixture tile index of type TILE_BLOCKING
#define LEDGE 2 // fixture tile index of type TILE_PLATFORM

// The map and the eyecandy list are globals, so both are reset before each test. Tiles hold an
// index and tiletypes gives the type of that index, which is why WALL and LEDGE need a type here
// before put can place them.
class Corpse : public ::testing::Test {
  protected:
    void SetUp() override {
        eyecandy.clear();
        for (int32_t& t : map.tiles)
            t = TILE_EMPTY;
        for (int32_t& t : map.tiletypes)
            t = TILE_PASSABLE;
        map.tiletypes[WALL] = TILE_BLOCKING;
        map.tiletypes[LEDGE] = TILE_PLATFORM;
    }
    void TearDown() override { eyecandy.clear(); }

    // The grid is stored column by column, so the column is multiplied by MAP_ROWS. The arguments
    // are not checked.
    static void put(int column, int row, int32_t tile) {
        map.tiles[column * MAP_ROWS + row] = tile;
    }

    CSprite sprite; // never drawn by these tests
};

// y is the body's bottom row. A step adds vely to y and looks at row y / 32 in column x / 32 and
// the next one: x 100 gives columns 3 and 4. Landing sets y to the row above the tile, 6 * 32 - 1
// = 191, and vely to 0; otherwise vely grows by 0.4 up to 20. For a ledge, y is taken before the
// step: 192.5 - 1 = 191.5 is still row 5, so the corpse lands.
TEST_F(Corpse, OneFallStep) {
    struct Case {
        const char* what;
        float x, y, vely;
        int wallcolumn, ledgecolumn; // a tile in row 6 of that column, or -1
        float y1, vely1;             // after one update; vely1 0 means landed
    };
    const Case cases[] = {
        // Standing on row 6: the first step reaches 192, just inside the tile row.
        {"wall under the left column", 100.0f, 191.0f, 1.0f, 3, -1, 191.0f, 0.0f},
        {"wall under the right column", 100.0f, 191.0f, 1.0f, 4, -1, 191.0f, 0.0f},
        {"wall beside, not under", 100.0f, 191.0f, 1.0f, 5, -1, 192.0f, 1.4f},
        {"ledge from above", 100.0f, 191.0f, 1.0f, -1, 3, 191.0f, 0.0f},
        {"fast onto a wall, deep into the row", 100.0f, 180.0f, 20.0f, 3, -1, 191.0f, 0.0f},
        // (y - vely) / 32 = 192 / 32 = 6 is not below row 6: the ledge does not carry it.
        {"ledge with (y - vely)/32 equal to the row", 100.0f, 193.0f, 1.0f, -1, 3, 194.0f, 1.4f},
        {"that case with a wall in the other column", 100.0f, 193.0f, 1.0f, 4, 3, 191.0f, 0.0f},
        {"(y - vely)/32 just below the row lands", 100.0f, 192.5f, 1.0f, -1, 3, 191.0f, 0.0f},
        {"open air", 100.0f, 100.0f, 1.0f, -1, -1, 101.0f, 1.4f},
        {"fall speed stops at 20", 100.0f, 100.0f, 19.8f, -1, -1, 119.8f, 20.0f},
        // Right column 20 lies outside the grid: passable, only column 19 can hold it.
        {"right column past the edge", 620.0f, 191.0f, 1.0f, 19, -1, 191.0f, 0.0f},
        {"past the edge over nothing", 620.0f, 191.0f, 1.0f, -1, -1, 192.0f, 1.4f},
        {"above the top edge", 100.0f, -100.0f, 1.0f, 3, -1, -99.0f, 1.4f},
        {"below the bottom row", 100.0f, 490.0f, 2.0f, 3, -1, 492.0f, 2.4f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The framework runs SetUp once per test, not per row. Without this call the wall in
        // column 3 from the first row would also catch the corpses of later rows.
        SetUp();
        if (k.wallcolumn >= 0) put(k.wallcolumn, 6, WALL);
        if (k.ledgecolumn >= 0) put(k.ledgecolumn, 6, LEDGE);
        CEyecandyCorpse corpse(&sprite, k.x, k.y);
        corpse.vely = k.vely;
        corpse.update();
        EXPECT_FLOAT_EQ(corpse.y, k.y1);
        EXPECT_FLOAT_EQ(corpse.vely, k.vely1);
        EXPECT_EQ(corpse.x, k.x);
    }
}

// Landing takes one update and leaves the timer at 200, the next 200 bring it to 0, and one more
// removes the corpse. Once added, the corpse is left to eyecandy, so the pointer is not read after
// that last update.
TEST_F(Corpse, LiesTwoHundredFramesThenGoes) {
    put(3, 6, WALL);
    CEyecandyCorpse* corpse = new CEyecandyCorpse(&sprite, 100.0f, 191.0f);
    EXPECT_EQ(corpse->vely, 1.0f);
    EXPECT_EQ(corpse->timer, 200);
    eyecandy.add(corpse);
    eyecandy.updateall(); // lands
    ASSERT_EQ(corpse->vely, 0.0f);
    for (int frame = 1; frame <= 200; frame++) {
        eyecandy.updateall();
        ASSERT_EQ(eyecandy.count, 1) << "update " << frame << " after landing";
    }
    EXPECT_EQ(corpse->timer, 0);
    EXPECT_EQ(corpse->y, 191.0f);
    eyecandy.updateall();
    EXPECT_EQ(eyecandy.count, 0) << "the 201st update after landing removes it";
}

// What counts is the top row, y - 31. The first update gives 500 + 11 = 511 and a top row of 480,
// which stays; the second adds 11.4 and passes it.
TEST_F(Corpse, FallingThroughTheFloorGoesBelowTheScreen) {
    CEyecandyCorpse* corpse = new CEyecandyCorpse(&sprite, 100.0f, 500.0f);
    corpse->vely = 11.0f;
    eyecandy.add(corpse);
    eyecandy.updateall();
    ASSERT_EQ(eyecandy.count, 1) << "top row 480 is not yet below 480";
    EXPECT_EQ(corpse->y, 511.0f);
    eyecandy.updateall();
    EXPECT_EQ(eyecandy.count, 0);

    // From high above, the speed settles at 20 and the corpse leaves by itself.
    CEyecandyCorpse* faller = new CEyecandyCorpse(&sprite, 100.0f, -300.0f);
    eyecandy.add(faller);
    float fastest = 0.0f;
    int frames = 0;
    // From speed 1 the corpse reaches 20 after 48 updates and is gone after about 64. The bound of
    // 200 only keeps the loop from running forever if it never leaves.
    while (eyecandy.count == 1 && frames < 200) {
        fastest = faller->vely > fastest ? faller->vely : fastest;
        eyecandy.updateall();
        frames++;
    }
    EXPECT_EQ(eyecandy.count, 0);
    EXPECT_EQ(fastest, 20.0f);
}

// Every tile is a wall, so any tile check would stop the flyer. It leaves by y itself, not by its
// top row: 480 stays, and 480 + 1.4 is gone.
TEST_F(Corpse, FlyingCorpseMeetsNothingAndLeavesBelow) {
    for (int32_t& t : map.tiles)
        t = WALL;
    CEyecandyFlyingCorpse* flyer = new CEyecandyFlyingCorpse(&sprite, 300, 200, -9.9f);
    EXPECT_EQ(flyer->x, 300.0f);
    eyecandy.add(flyer);
    eyecandy.updateall();
    EXPECT_FLOAT_EQ(flyer->y, 190.1f);
    EXPECT_FLOAT_EQ(flyer->vely, -9.5f);

    flyer->y = 479.0f;
    flyer->vely = 1.0f;
    eyecandy.updateall();
    ASSERT_EQ(eyecandy.count, 1) << "y 480 stays";
    eyecandy.updateall();
    EXPECT_EQ(eyecandy.count, 0);

    CEyecandyFlyingCorpse capped(&sprite, 0, 0, 19.7f);
    capped.update();
    EXPECT_EQ(capped.vely, 20.0f);
    capped.vely = -30.0f;
    capped.update();
    EXPECT_FLOAT_EQ(capped.vely, -29.6f) << "no cap upward";
}

// The sprite is 32 high and y is its bottom row, so it is drawn from y - 31. Fractions are
// dropped: 200.9 with yoffset 7 gives 200 + 7 - 31 = 176.
TEST_F(Corpse, DrawnFromTheBottomRowUp) {
    struct Case {
        const char* what;
        bool flying;
        Uint16 yoffset;
    };
    const Case cases[] = {
        {"corpse", false, 0}, {"corpse bounced", false, 7}, {"flying corpse", true, 3}};
    makesprite(sprite, 32, 32);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        yoffset = k.yoffset;
        CEyecandy* body;
        if (k.flying)
            body = new CEyecandyFlyingCorpse(&sprite, 100, 200, 0.0f);
        else
            body = new CEyecandyCorpse(&sprite, 100.9f, 200.9f);
        body->draw();
        EXPECT_EQ(sprite.rect.x, 100);
        EXPECT_EQ(sprite.rect.y, 200 + k.yoffset - 31);
        // This body was never added to eyecandy, so the test has to delete it.
        delete body;
    }
    yoffset = 0;
}

} // namespace
