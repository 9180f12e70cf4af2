/*
 * Drives a match through its own functions on an empty level: the frame wait, the bounce, the
 * slots, the mouse keys, leaving by an event and a long run. State passes through globals: SetUp
 * points keystates and currentmode at the fixture's members and sets the counts, and setupmatch
 * then builds players and clouds from them. Tests that update or draw call setupmatch first. Key
 * and window events go through the SDL queue and take effect in the next matchframe.
 */
#include "core/settings.h"
#include "effects/cloud.h"
#include "effects/eyecandy.h"
#include "level/map.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "modes/nolimitmode.h"
#include "player/player.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A level with nothing in it, the no-limit mode and a private key array.
class MatchTest : public testing::Test {
  protected:
    void SetUp() override {
        testvideo();
        memset(keys, 0, sizeof keys);
        // The match reaches the keys through this pointer, so what mousetokeypad sets can be read
        // back from the fixture's array.
        keystates = keys;
        for (int32_t& t : map.tiles)
            t = 96;
        resetmatch();
        currentmode = &mode;
        numplayers = 2;
        numcpus = 0;
        mousecontrol = true;
    }
    void TearDown() override {
        // Runs even after tests that never set a match up or have already ended it, so
        // cleanupmatch must bear having nothing to free. currentmode is cleared because the mode
        // it points to dies with the fixture.
        cleanupmatch();
        currentmode = nullptr;
    }

    Uint8 keys[SDLK_LAST];
    CModeNoLimit mode;
};

// A clock that advances by one millisecond per reading, from a start value.
Uint32 fakenow = 0;
// Hands out the value before advancing it, so the first reading is exactly the start value.
Uint32 fakeclock() {
    return fakenow++;
}

} // namespace

TEST_F(MatchTest, FrameLastsAtLeastSixteenMilliseconds) {
    struct Case {
        const char* what;
        Uint32 work;   // milliseconds the frame's work took
        Uint32 length; // expected frame length
    } cases[] = {
        {"a frame with 5 ms of work is padded to 16", 5, 16},
        {"a frame with exactly 16 ms is not padded", 16, 16},
        {"a frame with 30 ms of work lasts 30", 30, 30},
    };
    // With 5 ms of work the readings run 1005, 1006 and so on up to 1016, which gives 16. With 30
    // ms the first reading, 1030, is already past the end and is returned as it is.
    for (const Case& c : cases) {
        const Uint32 t0 = 1000;
        fakenow = t0 + c.work;
        EXPECT_EQ(waitframeend(t0, fakeclock) - t0, c.length) << c.what;
    }
}

TEST_F(MatchTest, FrameWaitSurvivesClockWrap) {
    // Eight milliseconds before the 32-bit clock wraps. The wait must end at reading 8, and the
    // unsigned difference 8 - 0xFFFFFFF8 is 16 again.
    const Uint32 t0 = 0xFFFFFFF8u;
    fakenow = t0 + 2;
    EXPECT_EQ(waitframeend(t0, fakeclock) - t0, 16u);
}

TEST_F(MatchTest, BounceRisesAndFallsOverTenFrames) {
    setupmatch();
    startbounce();
    std::vector<int> offsets;
    for (int frame = 0; frame < 10; frame++) {
        matchupdate();
        offsets.push_back(yoffset);
    }
    // The steps are +8, +6, +4, +2, 0, -2, -4, -6, -8: the speed drops by 2 each frame. The bounce
    // is back at rest in the ninth frame and the tenth stays there.
    EXPECT_EQ(offsets, (std::vector<int>{8, 14, 18, 20, 20, 18, 14, 8, 0, 0}));
    EXPECT_FALSE(bouncing);
}

TEST_F(MatchTest, SecondStompRenewsTheBounceFromItsHeight) {
    setupmatch();
    startbounce();
    int highest = 0;
    for (int frame = 0; frame < 20; frame++) {
        if (frame == 3) startbounce();
        matchupdate();
        if (yoffset > highest) highest = yoffset;
    }
    // Three frames bring the offset to 18. The renewed bounce adds its full rise of 20 to that,
    // giving 38, where a restart from rest would peak at 20.
    EXPECT_EQ(highest, 38);
    EXPECT_EQ(yoffset, 0);
}

TEST_F(MatchTest, MatchStartsAtRestAfterLeavingMidBounce) {
    setupmatch();
    startbounce();
    matchupdate();
    // Without an offset here, the checks after the second setupmatch would prove nothing.
    ASSERT_GT(yoffset, 0);
    cleanupmatch();
    setupmatch();
    EXPECT_EQ(yoffset, 0);
    EXPECT_FALSE(bouncing);
}

TEST_F(MatchTest, SlotsFollowPlayerAndComputerCounts) {
    struct Case {
        int numplayers, numcpus;
        std::vector<const char*> names;
        std::vector<bool> cpu;
    } cases[] = {
        {2, 0, {"cursor", "awd"}, {false, false}},
        {3, 0, {"cursor", "awd", "huk"}, {false, false, false}},
        {4, 1, {"cursor", "awd", "huk", "mouse/NUM"}, {false, false, false, true}},
        {4, 4, {"cursor", "awd", "huk", "mouse/NUM"}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        numplayers = c.numplayers;
        numcpus = c.numcpus;
        setupmatch();
        // Must stop the test on a mismatch, because the loop below indexes the expected names by
        // the player count.
        ASSERT_EQ(players.count, static_cast<int>(c.names.size()));
        EXPECT_EQ(startplayercount, players.count);
        for (int i = 0; i < players.count; i++) {
            EXPECT_STREQ(players.list[i]->score->name, c.names[i]);
            EXPECT_EQ(players.list[i]->cpu, c.cpu[i]) << c.names[i];
        }
        EXPECT_EQ(players.list[0]->keyleft, SDLK_LEFT);
        EXPECT_EQ(players.list[1]->keyjump, SDLK_w);
        EXPECT_EQ(eyecandy.count, 4) << "four clouds";
        cleanupmatch();
        EXPECT_EQ(players.count, 0);
        EXPECT_EQ(eyecandy.count, 0);
    }
}

TEST_F(MatchTest, MouseButtonsDriveTheKeypadKeys) {
    const Uint8 L = SDL_BUTTON(SDL_BUTTON_LEFT), R = SDL_BUTTON(SDL_BUTTON_RIGHT),
                M = SDL_BUTTON(SDL_BUTTON_MIDDLE);
    struct Step {
        const char* what;
        Uint8 buttons;
        Uint8 kp1, kp3, kp5;
    } steps[] = {
        {"left held runs left", L, 1, 0, 0},
        {"both held jumps and keeps running left", L | R, 1, 0, 1},
        {"both released releases everything", 0, 0, 0, 0},
        {"right held runs right", R, 0, 1, 0},
        {"middle button is ignored", M, 0, 0, 0},
    };
    // The order of the steps matters, as keys are not cleared between them. Both buttons together
    // do not tell a direction: KP1 stays down in the second step because the first one set it.
    for (const Step& s : steps) {
        mousetokeypad(s.buttons);
        EXPECT_EQ(keys[SDLK_KP1], s.kp1) << s.what;
        EXPECT_EQ(keys[SDLK_KP3], s.kp3) << s.what;
        EXPECT_EQ(keys[SDLK_KP5], s.kp5) << s.what;
    }
}

TEST_F(MatchTest, EscapeLeavesToTheMenuAndCloseQuits) {
    struct Case {
        const char* what;
        Uint8 type;
        SDLKey key;
        int state;
    } cases[] = {
        {"ESC returns to the menu", SDL_KEYDOWN, SDLK_ESCAPE, GS_MENU},
        {"closing the window ends the game", SDL_QUIT, SDLK_UNKNOWN, GS_QUIT},
    };
    for (const Case& c : cases) {
        // Needed for each case, since the frame that leaves the match also empties the players and
        // the eye candy.
        setupmatch();
        gamestate = GS_GAME;
        SDL_Event e = {};
        e.type = c.type;
        e.key.keysym.sym = c.key;
        SDL_PushEvent(&e);
        EXPECT_FALSE(matchframe(SDL_GetTicks())) << c.what;
        EXPECT_EQ(gamestate, c.state) << c.what;
        EXPECT_EQ(players.count, 0) << c.what;
        EXPECT_EQ(eyecandy.count, 0) << c.what;
    }
}

TEST_F(MatchTest, F1TogglesTheFrameRateLine) {
    setupmatch();
    showfps = false;
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F1;
    SDL_PushEvent(&e);
    EXPECT_TRUE(matchframe(SDL_GetTicks()));
    EXPECT_TRUE(showfps);
    // SDL copies an event into its queue, so the same one can be pushed again.
    SDL_PushEvent(&e);
    EXPECT_TRUE(matchframe(SDL_GetTicks()));
    EXPECT_FALSE(showfps);
}

TEST_F(MatchTest, ManyFramesRunWithoutPacing) {
    numplayers = 4;
    numcpus = 4;
    setupmatch();
    // Calls update and draw directly, without the frame wait: padded to 16 ms each, these frames
    // would take 160 seconds.
    for (int frame = 0; frame < 10000; frame++) {
        matchupdate();
        matchdraw(SDL_GetTicks());
        ASSERT_GE(players.count, 1);
        ASSERT_LE(eyecandy.count, EYECANDY_MAX);
    }
    ASSERT_TRUE(matchframe(SDL_GetTicks()));
    EXPECT_GT(flipfps, 0.0f);
}
