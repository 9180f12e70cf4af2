// The end of a local match as the shell plays it: Return on the decided match opens the
// results, and Return there starts the same match afresh; ESC on either goes to the menu.

#include "core/bounce.h"
#include "core/settings.h"
#include "match/matchstats.h"
#include "modes/mode.h"
#include "player/player.h"
#include "shell/localmatch.h"
#include "support/headlessmatch.h"
#include "support/matchfixture.h"
#include "support/matchrun.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SDL_Event keydown(SDLKey k) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event closerequest() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    return e;
}

// A mode that decides the match in its first frame and then sends the events it is
// given, as a player would on the decided match. It keeps what each match it started
// from looked like.
class CDecidingMode : public CMode {
  public:
    void init() override {
        starts++;
        pressed = false;
    }
    void update() override {
        if (gameover) {
            if (!pressed)
                for (SDL_Event e : events)
                    SDL_PushEvent(&e);
            pressed = true;
            return;
        }
        // The first frame of a match: what it started from.
        framesatstart.push_back(matchstats.frames);
        int32_t points = 0;
        for (int i = 0; i < players.count; i++)
            points += players.list[i]->score->score;
        pointsatstart.push_back(points);
        playersatstart.push_back(players.count);
        gameover = true;
    }
    void draw() override {}
    bool onkill(CPlayer*, CPlayer*) override { return false; }
    const char* menutext(char*) override { return "decides at once"; }
    void cyclelimit() override {}

    std::vector<SDL_Event> events;
    int starts = 0;
    bool pressed = false;
    std::vector<int32_t> framesatstart, pointsatstart, playersatstart;
};

class LocalMatchTest : public CHeadlessMatchTest {
  protected:
    void SetUp() override {
        CHeadlessMatchTest::SetUp();
        usestandinpictures();
        loadfixturefonts();
        loadshippedlevel(shippedlevels()[0]);
        currentmode = &mode;
        numplayers = 3;
        numcpus = 0;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    void TearDown() override {
        numplayers = 2;
        CHeadlessMatchTest::TearDown();
    }
    CDecidingMode mode;
};

TEST_F(LocalMatchTest, ReturnShowsTheResultsAndReturnAgainPlaysTheSameMatchAfresh) {
    mode.events = {keydown(SDLK_RETURN), keydown(SDLK_RETURN)};
    gamestate = GS_GAME;
    std::string log = capturelog(runmatch);
    EXPECT_NE(log.find("results after 1 frames:\n1. "), std::string::npos) << log;
    EXPECT_EQ(gamestate, GS_GAME) << "the players chose to play again";
    EXPECT_EQ(numplayers, 3);
    EXPECT_EQ(currentmode, &mode);
    EXPECT_EQ(players.count, 0) << "the decided match was left";

    // The top-level loop starts the match the results screen asked for.
    mode.events = {keydown(SDLK_ESCAPE)};
    log = capturelog(runmatch);
    EXPECT_EQ(log.find("results after"), std::string::npos) << "ESC goes to the menu at once";
    EXPECT_EQ(gamestate, GS_MENU);
    ASSERT_EQ(mode.starts, 2);
    EXPECT_EQ(mode.framesatstart, (std::vector<int32_t>{0, 0})) << "the counts start afresh";
    EXPECT_EQ(mode.pointsatstart, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(mode.playersatstart, (std::vector<int32_t>{3, 3})) << "the same players";
}

TEST_F(LocalMatchTest, EscOrACloseOnTheResultsLeaveThem) {
    struct Row {
        const char* what;
        std::vector<SDL_Event> events;
        int state;
    } rows[] = {
        {"ESC on the results goes to the menu",
         {keydown(SDLK_RETURN), keydown(SDLK_ESCAPE)},
         GS_MENU},
        {"a close request on the results ends the game",
         {keydown(SDLK_RETURN), closerequest()},
         GS_QUIT},
        {"the keypad's Enter opens them and plays again",
         {keydown(SDLK_KP_ENTER), keydown(SDLK_KP_ENTER)},
         GS_GAME},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        mode.events = row.events;
        gamestate = GS_GAME;
        const std::string log = capturelog(runmatch);
        EXPECT_NE(log.find("results after"), std::string::npos);
        EXPECT_EQ(gamestate, row.state);
        EXPECT_EQ(players.count, 0);
    }
}

} // namespace
