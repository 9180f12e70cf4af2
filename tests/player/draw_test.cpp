// Choosing the image of the frame and drawing it, twice at the left edge, shifted by a bounce.

#include "gfx/video.h"
#include "match/match.h"
#include "player/playerfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Slot 1's ten poses as solid red 32x32 images; which one was drawn shows in its rect.
class DrawTest : public CPlayerFixture {
  protected:
    void SetUp() override {
        // The base goes first because SDL_DisplayFormat needs a video mode that is already set.
        CPlayerFixture::SetUp();
        for (int i = 0; i < POSE_COUNT; i++) {
            SDL_Surface* s = makesurface(32, 32, 16, 255, 0, 0);
            ASSERT_NE(s, nullptr);
            // SDL_DisplayFormat returns a new surface in the screen's format, so the source can be
            // freed right after it and the copy is released in TearDown().
            spr_player[i].surface = SDL_DisplayFormat(s);
            SDL_FreeSurface(s);
            ASSERT_NE(spr_player[i].surface, nullptr);
        }
    }
    void TearDown() override {
        // The surfaces are released before the base class takes its own setup down, in the reverse
        // order of SetUp().
        for (int i = 0; i < POSE_COUNT; i++)
            spr_player[i].free();
        CPlayerFixture::TearDown();
    }

    // Draws the player and returns the pose that was drawn, -1 when none or several.
    static int drawn(CPlayer* p) {
        // A value that no drawing position in these tests reaches, so a rect.x that differs from
        // it afterwards marks a sprite that draw() used.
        const Sint16 UNTOUCHED = 12345;
        for (int i = 0; i < POSE_COUNT; i++)
            spr_player[i].rect.x = UNTOUCHED;
        p->draw();
        int pose = -1;
        for (int i = 0; i < POSE_COUNT; i++) {
            if (spr_player[i].rect.x == UNTOUCHED) continue;
            // Two different poses in one frame are an error. The second copy at the left edge is
            // no such case, since it uses the same sprite and so the same rect.
            if (pose != -1) return -1;
            pose = i;
        }
        // draw() must also keep the chosen pose in spriteindex, because the next frame's choice
        // starts from it.
        EXPECT_EQ(pose, p->spriteindex);
        return pose;
    }

    static bool red(int x, int y) { return screencolour(x, y) == 'r'; }
};

// One image character per frame, '0' + pose.
std::string posechar(int pose) {
    // Poses run from 0 to 9, so each one fits in a single digit and a string index equals a frame
    // number.
    return pose < 0 ? "?" : std::string(1, char('0' + pose));
}

const int FLOOR = 10;

} // namespace

// spriteindex and animtimer are both input and result of draw(). Even poses face right and odd
// ones left. Running, or sliding without control, counts the timer down; at 0 the image changes
// and the timer restarts at 4. Air, skid and stand choose a pose directly and leave the timer as
// it was. A skid means that velx and inputdir have opposite signs, as with 2 and -1.
TEST_F(DrawTest, ImageFollowsAirSkidRunAndStand) {
    struct Case {
        const char* what;
        bool inair;
        int inputdir;
        float velx;
        int index, timer, expectindex, expecttimer;
    } cases[] = {
        {"airborne without control keeps facing right", true, 0, 0, 0, 3, 4, 3},
        {"airborne without control keeps facing left", true, 0, 0, 3, 3, 5, 3},
        {"airborne pushing right", true, 1, -2, 1, 0, 4, 0},
        {"airborne pushing left", true, -1, 2, 0, 0, 5, 0},
        {"landed without speed, facing right", false, 0, 0, 4, 2, 0, 2},
        {"landed without speed, facing left", false, 0, 0, 5, 2, 1, 2},
        {"skidding right against the control", false, -1, 2, 2, 3, 6, 3},
        {"skidding left against the control", false, 1, -2, 3, 3, 7, 3},
        {"running right counts down", false, 1, 2, 2, 3, 2, 2},
        {"running right, change to the running image", false, 1, 2, 0, 0, 2, 4},
        {"running right, change back to standing", false, 0, 1, 2, 0, 0, 4},
        {"running right out of a skid", false, 1, 2, 6, 0, 0, 4},
        {"running left, change to the running image", false, -1, -2, 1, 0, 3, 4},
        {"running left, change back to standing", false, 0, -1, 3, 0, 1, 4},
        {"running left from facing right", false, -1, -2, 0, 0, 1, 4},
    };
    CPlayer* p = addplayer(300, 200);
    for (const Case& c : cases) {
        p->inair = c.inair, p->inputdir = c.inputdir, p->velx = c.velx;
        p->spriteindex = c.index, p->animtimer = c.timer;
        EXPECT_EQ(drawn(p), c.expectindex) << c.what;
        EXPECT_EQ(p->animtimer, c.expecttimer) << c.what;
    }
}

TEST_F(DrawTest, NewPlayerShowsJumpingUntilItLandsThenStands) {
    fillrow(14, FIXTURE_WALL);
    CPlayer* p = new CPlayer(SDLK_LEFT, SDLK_RIGHT, SDLK_UP, &spr_player[0], &scores[0], false);
    players.list[players.count++] = p;
    std::string seen;
    for (int f = 0; f < 100; f++) {
        p->move();
        const int pose = drawn(p);
        // Appends a pose only when it differs from the last one, so the string lists changes and
        // does not depend on how long the fall from the random place takes.
        if (seen.empty() || seen.back() != posechar(pose)[0]) seen += posechar(pose);
    }
    EXPECT_EQ(seen, "40");
}

// The timer starts at 0, so the first frame changes to the running image at once. Each image then
// lasts for the timer values 4, 3, 2, 1 and 0, which makes five frames.
TEST_F(DrawTest, RunningFromStandstillAlternatesEveryFiveFrames) {
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* p = addstanding(100, FLOOR);
    keys[SDLK_RIGHT] = 1;
    std::string seen;
    for (int f = 0; f < 22; f++) {
        p->move();
        seen += posechar(drawn(p));
    }
    EXPECT_EQ(seen, "2222200000222220000022");
}

TEST_F(DrawTest, SkidShowsWhileSpeedAgainstTheControlLasts) {
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* p = addstanding(100, FLOOR);
    keys[SDLK_RIGHT] = 1;
    for (int f = 0; f < 10; f++)
        p->move(), p->draw(); // at 4.0, standing image, timer 0
    keys[SDLK_RIGHT] = 0;
    keys[SDLK_LEFT] = 1;
    // The skid leaves the timer at 0, so the first frame of running left changes the image at
    // once. Coming from pose 6 that gives standing left, 1, for five frames before 3 appears.
    std::string seen;
    for (int f = 0; f < 12; f++) {
        p->move();
        seen += posechar(drawn(p));
    }
    // 4.0 down to 0.4 in six steps of 0.6 skids; then the cycle to the left starts.
    EXPECT_EQ(seen, "666666111113");
}

// Both slides take 4.0 / 0.2 = 20 frames, but their cycles are offset. A new player faces right,
// so a run to the right begins with the running image 2, while a run to the left first turns to
// standing left, 1. After 8 frames the timer is at 2 in both, which leaves two more frames of the
// current image.
TEST_F(DrawTest, SlidingToAStopKeepsTheCycleThenStandsFacingTheRun) {
    struct Case {
        const char* what;
        SDLKey key;
        const char* images; // from releasing the key after 8 frames of running to the stop
        int standing;
    } cases[] = {
        // The run left the cycle two frames before its change; the stop shows standing.
        {"after running right", SDLK_RIGHT, "00222220000022222000", POSE_STANDING_R},
        {"after running left", SDLK_LEFT, "33111113333311111331", POSE_STANDING_L},
    };
    fillrow(FLOOR, FIXTURE_WALL);
    for (const Case& c : cases) {
        // A fresh player brings pose and timer back to their starting values, on which the
        // expected strings depend.
        cleanupmatch();
        keys[SDLK_LEFT] = keys[SDLK_RIGHT] = 0;
        CPlayer* p = addstanding(300, FLOOR);
        keys[c.key] = 1;
        for (int f = 0; f < 8; f++)
            p->move(), p->draw();
        keys[c.key] = 0;
        std::string seen;
        // The size limit ends the loop if the speed never reaches zero.
        while (p->velx != 0.0f && seen.size() < 40) {
            p->move();
            seen += posechar(drawn(p));
        }
        EXPECT_EQ(seen, c.images) << c.what;
        p->move();
        EXPECT_EQ(drawn(p), c.standing) << c.what << ": standing";
    }
}

TEST_F(DrawTest, LeftEdgeDrawsASecondImageAtTheRightEdge) {
    struct Case {
        const char* what;
        float x;
        Uint16 yoffset;
        int first, second; // left columns of the images; second -1 for none
    } cases[] = {
        {"-10: at -11 and 629", -10, 0, -11, 629},
        {"-0.5: at -1 and 638", -0.5f, 0, -1, 638},
        {"0: once, at -1", 0, 0, -1, -1},
        {"300: once, at 299", 300, 0, 299, -1},
        {"a bounce shifts both images down", -10, 7, -11, 629},
        {"a bounce shifts a single image down", 300, 12, 299, -1},
    };
    CPlayer* p = addplayer(0, 100);
    for (const Case& c : cases) {
        // Red pixels from the previous row would otherwise pass for this row's image.
        clearscreen();
        yoffset = c.yoffset;
        p->x = c.x, p->y = 100, p->inair = false, p->velx = 0;
        p->draw();
        const int top = 100 + c.yoffset - 4;
        // The left part may lie off the screen, so the right column is checked: an image at -11
        // ends at column 20.
        const int edge = c.first + 31; // the first image's right column
        EXPECT_TRUE(red(edge, top) && red(edge, top + 31)) << c.what;
        EXPECT_FALSE(red(edge + 1, top)) << c.what;
        EXPECT_FALSE(red(edge, top - 1) || red(edge, top + 32)) << c.what << ": rows";
        // Only an image that starts inside the screen has a column to its left that can be read.
        if (c.first > 0) {
            EXPECT_FALSE(red(c.first - 1, top)) << c.what;
        }
        if (c.second >= 0) {
            // The second image runs past the right edge, so column 639 is the last one of it that
            // can be seen.
            EXPECT_TRUE(red(c.second, top) && red(639, top + 31)) << c.what;
            EXPECT_FALSE(red(c.second - 1, top) || red(c.second, top - 1)) << c.what;
        } else {
            EXPECT_FALSE(red(639, top) || red(610, top)) << c.what << ": no second image";
        }
    }
    // yoffset is shared with the drawing code and would shift the images of later tests.
    yoffset = 0;
}
