// The results screen drawn on the real 16-bit screen of the dummy video driver over a
// made-up match of three players, its log lines, and the keys and buttons it answers.

#include "core/bounce.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/matchstats.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "player/gamepad.h"
#include "player/player.h"
#include "player/poses.h"
#include "results/resultsscreen.h"
#include "support/matchfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct CRGB {
    Uint8 r, g, b;
    bool operator==(const CRGB& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The slots' pictures: none of them the fixture fonts' red, green or blue.
const CRGB SLOT_RGB[3] = {{128, 0, 248}, {248, 252, 0}, {0, 252, 248}};
const CRGB GROUND = {0x14, 0x16, 0x28}; // the results screen's ground
// With the fixture fonts the tables end above this row and the picture starts below it.
const int PICTURE_TOP = 75;

CRGB at(int x, int y) {
    CRGB c;
    readrgb(screen, x, y, c.r, c.g, c.b);
    return c;
}

// A colour as the screen's format holds it.
CRGB onscreen(const CRGB& c) {
    CRGB out;
    SDL_GetRGB(SDL_MapRGB(screen->format, c.r, c.g, c.b), screen->format, &out.r, &out.g, &out.b);
    return out;
}

class ResultsScreenTest : public CMatchFixture {
  protected:
    void SetUp() override {
        CMatchFixture::SetUp();
        loadfixturefonts();
        for (int slot = 0; slot < 3; slot++) {
            pictures[slot] =
                makesurface(30, 30, 16, SLOT_RGB[slot].r, SLOT_RGB[slot].g, SLOT_RGB[slot].b);
            spr_player[slot * POSE_COUNT + POSE_STANDING_R].surface = pictures[slot];
        }
        currentmode = &frag;
        madeupmatch();
    }
    void TearDown() override {
        for (int slot = 0; slot < 3; slot++) {
            spr_player[slot * POSE_COUNT + POSE_STANDING_R].surface = nullptr;
            SDL_FreeSurface(pictures[slot]);
        }
        startplayercount = 0;
        resetstats();
        CMatchFixture::TearDown();
    }
    // 1000 frames of three players: slot 1 scores steadily to 10, slot 2 never, slot 3
    // gets 5 in the second half. Slot 3 is the computer's.
    void madeupmatch() {
        resetstats();
        CMatchStats& s = matchstats;
        s.frames = 1000;
        s.decided = true;
        s.samplecount = s.frames / s.sampleevery + 1;
        for (int i = 0; i < s.samplecount; i++) {
            const int32_t frame = i * s.sampleevery;
            s.samples[i][0] = frame / 100;
            s.samples[i][1] = 0;
            s.samples[i][2] = frame < 500 ? 0 : (frame - 500) / 100;
        }
        const int32_t last[3] = {10, 0, 5};
        for (int slot = 0; slot < 3; slot++) {
            s.lastscores[slot] = last[slot];
            scores[slot].score = last[slot];
        }
        s.cpu[2] = true;
        s.kills[0] = 10;
        s.kills[2] = 5;
        s.deaths[1] = 12;
        s.deaths[2] = 3;
        s.killsof[0][1] = 7;
        s.killsof[0][2] = 3;
        s.killsof[2][1] = 5;
        s.beststreak[0] = 4;
        s.beststreak[2] = 2;
        startplayercount = 3;
    }
    // The pixels of a slot's colour in the rectangle, as (x, y).
    static std::vector<std::pair<int, int>> pixelsof(int slot, int x0, int y0, int x1, int y1) {
        std::vector<std::pair<int, int>> out;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (at(x, y) == onscreen(SLOT_RGB[slot])) out.push_back({x, y});
        return out;
    }
    // The mean row of a slot's line within columns x0..x1 of the picture, which lies
    // below the tables (row PICTURE_TOP on) with the fixture fonts.
    static double meanrow(int slot, int x0, int x1) {
        const auto px = pixelsof(slot, x0, PICTURE_TOP, x1, SCREEN_HEIGHT - 20);
        double sum = 0;
        for (const auto& p : px)
            sum += p.second;
        return px.empty() ? -1.0 : sum / px.size();
    }
    SDL_Surface* pictures[3] = {};
    CModeFrag frag;
};

} // namespace

TEST_F(ResultsScreenTest, ThePictureShowsEveryScoreOverTheMatch) {
    clearscreen();
    drawresults();
    int ground = 0;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++)
            ground += at(x, y) == onscreen(GROUND);
    EXPECT_GT(ground, SCREEN_WIDTH * SCREEN_HEIGHT / 2) << "the screen is covered";

    // Every slot's line runs across the picture; higher scores lie higher up.
    const int left = 60, right = SCREEN_WIDTH - 30;
    const double start[3] = {meanrow(0, left, left + 20), meanrow(1, left, left + 20),
                             meanrow(2, left, left + 20)};
    const double end[3] = {meanrow(0, right - 20, right), meanrow(1, right - 20, right),
                           meanrow(2, right - 20, right)};
    for (int slot = 0; slot < 3; slot++) {
        SCOPED_TRACE("slot " + std::to_string(slot + 1));
        ASSERT_GT(start[slot], 0.0) << "the line does not start at the left";
        ASSERT_GT(end[slot], 0.0) << "the line does not reach the right";
    }
    EXPECT_LT(end[0], start[0] - 100) << "slot 1 rose from 0 to 10";
    EXPECT_NEAR(end[1], start[1], 2.0) << "slot 2 never scored";
    EXPECT_LT(end[0], end[2]);
    EXPECT_LT(end[2], end[1]);
    EXPECT_NEAR(meanrow(2, 250, 300), start[2], 2.0) << "slot 3 scored only in the second half";

    // Each line's and swatch's colour lies inside a light casing: no pixel of it touches
    // the ground.
    for (int slot = 0; slot < 3; slot++)
        for (const auto& p : pixelsof(slot, 1, 1, SCREEN_WIDTH - 2, SCREEN_HEIGHT - 2))
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    ASSERT_FALSE(at(p.first + dx, p.second + dy) == onscreen(GROUND))
                        << "slot " << slot + 1 << " at " << p.first << "," << p.second;

    // The ranking's swatches on the left, best first; the kill table's on the right.
    double ranked[3];
    for (int slot = 0; slot < 3; slot++) {
        const auto swatch = pixelsof(slot, 0, 20, 200, PICTURE_TOP);
        ASSERT_FALSE(swatch.empty()) << "slot " << slot + 1 << " is not ranked";
        ranked[slot] = swatch.front().second;
        EXPECT_FALSE(pixelsof(slot, 400, 20, SCREEN_WIDTH - 1, PICTURE_TOP).empty())
            << "slot " << slot + 1 << " heads no column of the kill table";
    }
    EXPECT_LT(ranked[0], ranked[2]);
    EXPECT_LT(ranked[2], ranked[1]);
    // The choice line at the bottom, in the highlight font.
    EXPECT_TRUE(screenhas(100, SCREEN_HEIGHT - 14, 540, SCREEN_HEIGHT - 1, 'r'));
}

TEST_F(ResultsScreenTest, TheLogListsTheRankingWithEveryFigure) {
    EXPECT_EQ(capturelog(logresults),
              "results after 1000 frames:\n"
              "1. cursor: score 10, kills 10, deaths 0, best streak 4, killed awd 7 huk 3\n"
              "2. huk (cpu): score 5, kills 5, deaths 3, best streak 2, killed cursor 0 awd 5\n"
              "3. awd: score 0, kills 0, deaths 12, best streak 0, killed cursor 0 huk 0\n");
    // A mode with a figure of its own adds it.
    CModeLives lives;
    currentmode = &lives;
    matchstats.figures[0] = 10;
    matchstats.figures[1] = 0;
    matchstats.figures[2] = 5;
    const std::string log = capturelog(logresults);
    EXPECT_NE(log.find("1. cursor: score 10, kills 10, deaths 0, best streak 4, lives 10, "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("3. awd: score 0, kills 0, deaths 12, best streak 0, lives 0, "),
              std::string::npos)
        << log;
}

TEST_F(ResultsScreenTest, TheHintSitsAtTheBottomInTheMiddle) {
    clearscreen();
    drawresultshint();
    const int w = font1.width(RESULTS_HINT);
    const int y = SCREEN_HEIGHT - 2 * font0.height() - 4;
    const int x = (SCREEN_WIDTH - w) / 2;
    EXPECT_TRUE(screenhas(x, y, x + w - 1, y + font1.height() - 1, 'r'));
    EXPECT_FALSE(screenhas(0, 0, 639, y - 1, 'r')) << "nothing above it";
    EXPECT_FALSE(screenhas(0, y + font1.height(), 639, 479, 'r'))
        << "the frame-rate line's row stays free";
    EXPECT_FALSE(screenhas(0, y, x - 1, 479, 'r'));
    EXPECT_FALSE(screenhas(x + w, y, 639, 479, 'r'));
}

TEST(ResultsChoiceTest, KeysAndButtonsOfTheResultsScreen) {
    auto key = [](SDLKey k, Uint8 type) {
        SDL_Event e = {};
        e.type = type;
        e.key.type = type;
        e.key.keysym.sym = k;
        return e;
    };
    auto button = [](int b) {
        SDL_Event e = {};
        e.type = SDL_JOYBUTTONDOWN;
        e.jbutton.type = SDL_JOYBUTTONDOWN;
        e.jbutton.which = 0;
        e.jbutton.button = static_cast<Uint8>(b);
        return e;
    };
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    struct Row {
        const char* what;
        SDL_Event event;
        int choice;
    } rows[] = {
        {"Return plays again", key(SDLK_RETURN, SDL_KEYDOWN), RESULTS_REMATCH},
        {"the keypad's Enter plays again", key(SDLK_KP_ENTER, SDL_KEYDOWN), RESULTS_REMATCH},
        {"a pad's button 0 plays again", button(GAMEPAD_MENUOK), RESULTS_REMATCH},
        {"ESC goes to the menu", key(SDLK_ESCAPE, SDL_KEYDOWN), RESULTS_MENU},
        {"a pad's Back goes to the menu", button(GAMEPAD_BACKBUTTON), RESULTS_MENU},
        {"the window's close ends the game", quit, RESULTS_QUIT},
        {"letting Return go chooses nothing", key(SDLK_RETURN, SDL_KEYUP), -1},
        {"another key chooses nothing", key(SDLK_SPACE, SDL_KEYDOWN), -1},
        {"a pad's jump buttons but 0 choose nothing", button(2), -1},
        {"a pad's Start chooses nothing", button(GAMEPAD_PAUSEBUTTON), -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(resultschoice(row.event), row.choice) << row.what;
}
