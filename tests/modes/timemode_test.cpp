/*
 * Checks the timed mode by calling update a counted number of times, with no real clock involved.
 * The state runs in three phases: seconds left, one frame at zero in which kills still score, and
 * then -1, from which point the match is decided and points are taken back. The limit has to be
 * set before init, which starts the clock from it.
 */
#include "core/bounce.h"
#include "core/settings.h"
#include "effects/corpse.h"
#include "modes/timemode.h"
#include "player/contact.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TimeModeTest : public CMatchFixture {
  protected:
    void SetUp() override {
        CMatchFixture::SetUp();
        currentmode = &time;
    }
    std::string clock() {
        char buffer[MODE_TEXTSIZE];
        return time.clocktext(buffer);
    }
    void updates(int n) {
        for (int i = 0; i < n; i++)
            time.update();
    }
    // a stomps b through the contact code; returns a's score afterwards.
    int kill(CPlayer* a, CPlayer* b) {
        // The point is counted before the mode's onkill runs, so the returned score already
        // includes any point the mode took back.
        abovevictim(a, b);
        collideplayers(a, b);
        return a->score->score;
    }
    CModeTime time;
};

} // namespace

TEST_F(TimeModeTest, ASecondIsSixtyThreeFrames) {
    time.init();
    EXPECT_EQ(clock(), "30 seconds left");
    updates(62);
    EXPECT_EQ(clock(), "30 seconds left") << "after 62 updates";
    updates(1);
    EXPECT_EQ(clock(), "29 seconds left") << "on the 63rd update";
    // With the 63 updates above this makes 63 + 1826 = 1889, one short of 63 x 30 = 1890.
    updates(63 * 29 - 1);
    EXPECT_EQ(clock(), "1 seconds left") << "one update before the time is up";
    updates(1);
    EXPECT_EQ(time.timeleft, 0);
    EXPECT_EQ(clock(), "game over") << "on update 63 x 30";
    EXPECT_FALSE(gameover) << "the match is decided one update later";
    updates(1);
    EXPECT_TRUE(gameover);
    EXPECT_EQ(time.timeleft, -1);
    updates(100);
    EXPECT_EQ(time.timeleft, -1);
    EXPECT_EQ(clock(), "game over");
}

TEST_F(TimeModeTest, KillsScoreUntilTheFrameAfterTheLastSecond) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    time.limit = 1;
    time.init();
    EXPECT_EQ(a->score->score, 0) << "init leaves the scores alone";
    updates(62);
    EXPECT_EQ(kill(a, b), 1) << "in the last second";
    updates(1);
    ASSERT_EQ(time.timeleft, 0);
    EXPECT_EQ(kill(a, b), 2) << "in the one frame with nothing left on the clock";
    updates(1);
    ASSERT_TRUE(gameover);
    eyecandy.clear();
    // The stomp raises the score from 2 to 3 and the mode puts it back to 2; for b it goes from 0
    // to 1 and back to 0.
    EXPECT_EQ(kill(a, b), 2) << "after the decision the point is taken back";
    EXPECT_EQ(kill(b, a), 0);
    EXPECT_EQ(effects<CEyecandyCorpse>(), 2) << "victims still respawn";
    EXPECT_EQ(players.count, 2);
}

TEST_F(TimeModeTest, ClockSitsInTheTopRightCornerWhileTheScreenBounces) {
    time.init();
    // An offset of 20 would move the glyph rows 0 to 6 down to 20 to 26, inside the area checked
    // for being empty below.
    yoffset = 20;
    clearscreen();
    time.draw();
    // Fixture glyphs are 2 pixels wide with 2-pixel advances, so the 15 characters of
    // "30 seconds left" cover columns 610 to 639.
    EXPECT_EQ(screencolour(639, 0), 'g');
    EXPECT_EQ(screencolour(610, 0), 'g') << "first glyph of a 30-pixel text";
    EXPECT_EQ(screencolour(609, 0), '.');
    EXPECT_TRUE(screenhas(600, 6, 639, 6, 'g')) << "bottom glyph row at 6";
    EXPECT_FALSE(screenhas(0, 7, 639, 40, 'g')) << "nothing drawn lower, not shifted by yoffset";
    EXPECT_FALSE(screenhas(0, 0, 609, 6, 'g'));
}
