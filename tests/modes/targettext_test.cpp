// What each mode says a match is played to (the score board's top line with the markers
// on) and the figure it adds to the results.

#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/nolimitmode.h"
#include "modes/timemode.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(ModeTargetTest, EveryModeNamesItsTarget) {
    CModeFrag frag;
    CModeTime time;
    CModeLives lives;
    CModeChicken chicken;
    CModeNoLimit nolimit;
    struct Case {
        const char* what;
        CMode* mode;
        std::function<void()> set;
        const char* text; // null: no target
    } cases[] = {
        {"frag at its start", &frag, [] {}, "to 20"},
        {"frag at 60", &frag, [&] { frag.limit = 60; }, "to 60"},
        {"time with 2:40 to go", &time, [&] { time.timeleft = 160; }, "2:40 left"},
        {"time in its last seconds", &time, [&] { time.timeleft = 9; }, "0:09 left"},
        {"time on the frame the clock runs out", &time, [&] { time.timeleft = 0; }, "0:00 left"},
        {"time once it is up", &time, [&] { time.timeleft = -1; }, "0:00 left"},
        {"lives", &lives, [] {}, "10 lives"},
        {"lives at 30", &lives, [&] { lives.limit = 30; }, "30 lives"},
        {"chicken", &chicken, [] {}, "to 4000"},
        {"no limit has no target", &nolimit, [] {}, nullptr},
    };
    for (const Case& c : cases) {
        c.set();
        char buffer[MODE_TEXTSIZE] = "untouched";
        const char* text = c.mode->targettext(buffer);
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.what;
        else
            EXPECT_EQ(text, nullptr) << c.what;
    }
}

using ModeFigureTest = CMatchFixture;

// The lives mode's figure is the lives left, of a player taken out too; the chicken's is
// the frames each player was the chicken; the other modes add none.
TEST_F(ModeFigureTest, TheModesOwnFiguresOfEachPlayer) {
    CModeLives lives;
    CModeChicken chicken;
    CModeFrag frag;
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    addplayer(300, 300);

    int32_t figures[4] = {0, 0, 0, 0};
    EXPECT_EQ(frag.figuretitle(), nullptr);
    frag.countfigures(figures);
    EXPECT_EQ(std::vector<int32_t>(figures, figures + 4), std::vector<int32_t>({0, 0, 0, 0}));

    EXPECT_STREQ(lives.figuretitle(), "lives");
    scores[0].score = 3;
    scores[1].score = 0; // out of the match
    scores[2].score = 7;
    lives.countfigures(figures);
    EXPECT_EQ(std::vector<int32_t>(figures, figures + 3), std::vector<int32_t>({3, 0, 7}));

    EXPECT_STREQ(chicken.figuretitle(), "chicken");
    int32_t frames[4] = {0, 0, 0, 0};
    chicken.init();
    chicken.countfigures(frames); // nobody is the chicken before the first kill
    chicken.chicken = b;
    chicken.countfigures(frames);
    chicken.countfigures(frames);
    chicken.chicken = a;
    chicken.countfigures(frames);
    EXPECT_EQ(std::vector<int32_t>(frames, frames + 4), std::vector<int32_t>({1, 2, 0, 0}));
    char text[MODE_TEXTSIZE];
    struct Shown {
        int32_t frames;
        const char* text;
    } shown[] = {{0, "0.0 s"}, {6, "0.0 s"}, {7, "0.1 s"}, {625, "10.0 s"}, {4000, "64.0 s"}};
    for (const Shown& s : shown)
        EXPECT_STREQ(chicken.figuretext(s.frames, 16, text), s.text) << s.frames << " frames";
    EXPECT_STREQ(lives.figuretext(12, 16, text), "12");
}
