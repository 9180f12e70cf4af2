/*
 * Checks the mode in which one player at a time is the chicken, gains a point per update and is
 * held to a lower speed until the limit decides the match. Kills reach the mode in two ways:
 * through the contact code, which also scores the stomp's point, or by calling onkill directly,
 * which only hands over the role. Each test adds its players, calls init and then drives update or
 * draw by hand, so every frame is counted exactly.
 */
#include "core/bounce.h"
#include "core/settings.h"
#include "effects/corpse.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "modes/chickenmode.h"
#include "player/contact.h"
#include "player/player.h"
#include "support/matchfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ChickenModeTest : public CMatchFixture {
  protected:
    // The base set-up comes first so that the mode chosen here is the one that stays current; the
    // contact code reports kills to currentmode.
    void SetUp() override {
        CMatchFixture::SetUp();
        currentmode = &mode;
    }
    // Puts a in stomping position over b and lets the contact code do the rest: it counts a's
    // point and then calls the mode's onkill.
    void kill(CPlayer* a, CPlayer* b) {
        abovevictim(a, b);
        collideplayers(a, b);
    }
    int chickentexts() {
        int n = 0;
        // Compares the wording because the list can hold other texts too, such as "winner".
        for (CEyecandyText* t : texts())
            if (std::string(t->text) == "CHICKEN!") n++;
        return n;
    }
    CModeChicken mode;
};

// A yellow 20x10 marker image for the chicken, removed again at the end of a test.
struct CMarkerSprite {
    // Tied to the object's lifetime, so the global sprite is freed even when a failed ASSERT
    // leaves the test early.
    CMarkerSprite() { spr_chicken.surface = makesurface(20, 10, 16, 255, 255, 0); }
    ~CMarkerSprite() { spr_chicken.free(); }
};

} // namespace

TEST_F(ChickenModeTest, NobodyScoresByTheFrameBeforeTheFirstKill) {
    CMarkerSprite marker;
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    mode.init();
    for (int i = 0; i < 10; i++)
        mode.update();
    EXPECT_EQ(a->score->score, 0);
    EXPECT_EQ(b->score->score, 0);
    clearscreen();
    mode.draw();
    EXPECT_FALSE(screenhas(0, 0, 639, 479, 'y')) << "no marker without a chicken";
}

TEST_F(ChickenModeTest, KillerOfTheChickenBecomesTheChicken) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    CPlayer* c = addplayer(300, 300);
    mode.init();

    kill(b, a); // the first kill of the match, whoever the victim
    EXPECT_EQ(mode.chicken, b);
    ASSERT_EQ(chickentexts(), 1);
    CEyecandyText* t = texts().back();
    EXPECT_EQ(t->font, &font2);
    EXPECT_FLOAT_EQ(t->vely, -13.5f);
    // The position is cut to whole pixels: a y of 300.7 would put the text at 325, not 325.7.
    EXPECT_FLOAT_EQ(t->y, static_cast<float>(static_cast<int>(b->y + 25.0f))) << "over the killer";
    EXPECT_FLOAT_EQ(t->x, static_cast<int>(b->x + 14.0f) - font2.width("CHICKEN!") / 2);

    kill(b, c);
    EXPECT_EQ(mode.chicken, b) << "the chicken stomping stays the chicken";
    EXPECT_EQ(b->score->score, 2) << "and keeps the stomp's point";
    EXPECT_EQ(chickentexts(), 1) << "no new text";

    kill(a, c);
    EXPECT_EQ(mode.chicken, b) << "a kill of someone else changes nothing";
    EXPECT_EQ(chickentexts(), 1);

    // Earlier stomps have already left corpses, so only the increase is checked.
    int corpses = effects<CEyecandyCorpse>();
    kill(c, b);
    EXPECT_EQ(mode.chicken, c);
    EXPECT_EQ(chickentexts(), 2);
    EXPECT_EQ(effects<CEyecandyCorpse>(), corpses + 1) << "the old chicken respawns";
    EXPECT_EQ(players.count, 3);
}

TEST_F(ChickenModeTest, ChickenScoresEveryFrameAndIsSlowedDown) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(300, 300);
    mode.init();
    // Called directly, this makes a the chicken without a stomp's point, so the score below grows
    // by update alone.
    mode.onkill(a, b);
    struct Case {
        const char* what;
        // The cap is 2.9 in both directions: -2.95 becomes -2.9, while 2.0 is left as it is.
        float velx, after;
    } cases[] = {
        {"pushed right", 6.0f, 2.9f},        {"pushed left", -6.0f, -2.9f},
        {"running right", 3.5f, 2.9f},       {"just over on the left", -2.95f, -2.9f},
        {"slow enough already", 2.0f, 2.0f}, {"at the cap", -2.9f, -2.9f},
    };
    int score = a->score->score;
    for (const Case& c : cases) {
        a->velx = c.velx;
        b->velx = c.velx;
        mode.update();
        EXPECT_FLOAT_EQ(a->velx, c.after) << c.what;
        EXPECT_FLOAT_EQ(b->velx, c.velx) << "others are not slowed: " << c.what;
        // The macro evaluates ++score once, so the expected score rises by exactly one per case.
        EXPECT_EQ(a->score->score, ++score) << c.what;
    }
}

TEST_F(ChickenModeTest, ChickenRunsAtMostThreeAndAHalfPixelsPerFrame) {
    CPlayer* a = addplayer(100, 100);
    CPlayer* b = addplayer(400, 100);
    mode.init();
    mode.onkill(a, b);
    a->velx = 4.0f;
    keys[a->keyright] = 1;
    for (int frame = 0; frame < 5; frame++) {
        // The update must come before the move: it cuts the speed to 2.9, and the held key then
        // adds 0.6, which gives the step of 3.5. Without the cut the speed would carry over from
        // frame to frame.
        mode.update();
        EXPECT_LE(a->velx, 2.9f);
        const float before = a->x;
        a->move();
        EXPECT_FLOAT_EQ(a->x - before, 3.5f) << "frame " << frame;
    }
}

TEST_F(ChickenModeTest, ReachingTheLimitDecidesTheMatch) {
    CPlayer* a = addplayer(100, 300);
    addplayer(200, 300);
    CPlayer* c = addplayer(300, 300);
    mode.init();
    mode.onkill(c, a);
    // With the limit at 4000 this is 3998, so the first update gives 3999 and the second reaches
    // the limit.
    c->score->score = mode.limit - 2;
    mode.update();
    EXPECT_FALSE(gameover) << "one short";
    EXPECT_EQ(players.count, 3);
    mode.update();
    EXPECT_EQ(c->score->score, 4000);
    EXPECT_TRUE(gameover);
    EXPECT_EQ(mode.winner, c);
    ASSERT_EQ(players.count, 1);
    EXPECT_EQ(players.list[0], c);
    EXPECT_EQ(effects<CEyecandyFlyingCorpse>(), 2);

    // With the countdown at zero the next update raises a "winner" text at once. The second update
    // falls within the new countdown, so one text is expected from the two.
    winnertimer = 0;
    c->velx = 5.0f;
    mode.update();
    mode.update();
    EXPECT_EQ(c->score->score, 4000) << "the score stops growing";
    EXPECT_FLOAT_EQ(c->velx, 5.0f) << "and the speed is no longer cut";
    int winners = 0;
    for (CEyecandyText* t : texts())
        winners += std::string(t->text) == "winner";
    EXPECT_EQ(winners, 1);
}

TEST_F(ChickenModeTest, MarkerCoversTheChickenAndWrapsAtTheLeftEdge) {
    CMarkerSprite marker;
    ASSERT_NE(spr_chicken.surface, nullptr);
    CPlayer* a = addplayer(0, 100);
    CPlayer* b = addplayer(300, 300);
    mode.init();
    mode.onkill(a, b);
    yoffset = 10; // marker rows 100 + 10 - 4 = 106 .. 115
    struct Case {
        const char* what;
        // The marker is drawn at trunc(x) - 1 and is 20 columns wide. For x -10 it covers -11 to
        // 8, with a second copy at -11 + 640 = 629. For x -0.5 it starts at -1 and covers up to
        // 18, and that single hidden column gets no copy.
        float x;
        int left;  // first visible column of the marker
        int right; // last column of the left copy
        bool wrapped;
    } cases[] = {
        {"x -10.0: at -11 and at 629", -10.0f, 0, 8, true},
        {"x -0.5 truncates to 0: only at -1", -0.5f, 0, 18, false},
        {"x 600: one copy, none at the left edge", 600.0f, 599, 618, false},
    };
    for (const Case& c : cases) {
        a->x = c.x;
        clearscreen();
        mode.draw();
        EXPECT_EQ(screencolour(c.left, 106), 'y') << c.what;
        EXPECT_EQ(screencolour(c.right, 115), 'y') << c.what;
        EXPECT_EQ(screencolour(c.right + 1, 110), '.') << c.what;
        EXPECT_EQ(screencolour(c.left, 105), '.') << "shifted by yoffset: " << c.what;
        EXPECT_EQ(screencolour(c.left, 116), '.') << c.what;
        // The marker for x 600 ends at column 618, so a hit from column 620 on could only be a
        // second copy.
        EXPECT_EQ(screenhas(620, 100, 639, 120, 'y'), c.wrapped) << c.what;
        if (c.wrapped) {
            EXPECT_EQ(screencolour(628, 110), '.') << c.what;
            EXPECT_EQ(screencolour(629, 110), 'y') << c.what;
        }
        if (c.x > 0) {
            EXPECT_FALSE(screenhas(0, 100, 40, 120, 'y')) << c.what;
        }
    }
}
