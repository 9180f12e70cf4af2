/*
 * Checks which score lines are highlighted, how the result list is ranked, how the frame rate is
 * worked out and where all of it lands on the screen. The tests write the shared globals (scores,
 * topscore, startplayercount, yoffset and the show flags) directly and then call the score board.
 * Building the lines also raises topscore, so two calls with the same scores can give different
 * highlights, and each call stands for one frame. The drawing tests probe screen areas for the
 * colours of the fixture fonts, which tell the fonts apart.
 */
#include "core/bounce.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/scoreboard.h"
#include "modes/fragmode.h"
#include "player/player.h"
#include "player/poses.h"
#include "support/matchfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ScoreboardTest = CMatchFixture;

// The highlight flags of one frame's score lines.
std::vector<bool> highlights() {
    // Calling this is not a mere query: scoreboardlines raises topscore to a higher score it
    // meets, so each call in a test plays the part of one drawn frame.
    CScoreLine lines[4];
    std::vector<bool> out;
    for (int i = 0, n = scoreboardlines(lines); i < n; i++)
        out.push_back(lines[i].highlight);
    return out;
}

} // namespace

TEST_F(ScoreboardTest, HighlightFollowsTheHighestScoreSeenThisMatch) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    using V = std::vector<bool>;
    EXPECT_EQ(highlights(), (V{false, false})) << "all at 0 with topscore 1 at match start";
    a->score->score = 1;
    EXPECT_EQ(highlights(), (V{true, false})) << "the first point";

    topscore = 3;
    a->score->score = 3;
    b->score->score = 5;
    EXPECT_EQ(highlights(), (V{true, true})) << "3 >= 3, then 5 >= 3 in the same frame";
    EXPECT_EQ(topscore, 5);
    // Nothing was changed between the two calls. The first one left topscore at 5, so a's 3 now
    // falls short while b's 5 still reaches it.
    EXPECT_EQ(highlights(), (V{false, true})) << "the next frame";
}

TEST_F(ScoreboardTest, InTheLivesModeALostLifeIsNeverHighlightedAgain) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    a->score->score = b->score->score = 10;
    using V = std::vector<bool>;
    EXPECT_EQ(highlights(), (V{true, true})) << "the first frame raises topscore to 10";
    a->score->score = 9;
    EXPECT_EQ(highlights(), (V{false, true}));
    b->score->score = 9;
    // The highlight compares with topscore, which stays at 10 when scores fall, and not with the
    // best current score. Two players at 9 therefore both miss it.
    EXPECT_EQ(highlights(), (V{false, false})) << "even when everyone has lost a life";
    EXPECT_EQ(topscore, 10);
}

// The order holds slot numbers, best score first. For 4, 7, 4, 0 slot 1 leads with 7, slots 0 and
// 2 tie at 4 and the higher slot goes first, and slot 3 comes last: 1, 2, 0, 3.
TEST_F(ScoreboardTest, ResultListRanksEveryStartingSlot) {
    struct Case {
        const char* what;
        int count;
        std::vector<int> scores;
        std::vector<int> order;
    } cases[] = {
        {"4, 7, 4, 0: awd, huk, cursor, mouse/NUM", 4, {4, 7, 4, 0}, {1, 2, 0, 3}},
        {"all equal: the higher slot first", 3, {2, 2, 2, 9}, {2, 1, 0}},
        {"only the slots that started", 2, {1, 3, 99, 99}, {1, 0}},
        {"negative scores rank too", 2, {-1, -2, 0, 0}, {0, 1}},
        {"a count beyond the slots is clamped", 7, {1, 2, 3, 4}, {3, 2, 1, 0}},
        {"no slots", -1, {1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        // All four slots are written even when fewer take part, so the 99s in the third case would
        // head the list if the count were ignored.
        for (int i = 0; i < 4; i++)
            scores[i].score = c.scores[i];
        int order[4] = {-1, -1, -1, -1};
        const int n = resultorder(c.count, order);
        // The returned number is the clamped count: 7 gives 4, which fits the array, and -1 gives
        // 0, which makes an empty list.
        EXPECT_EQ(std::vector<int>(order, order + n), c.order) << c.what;
    }
}

TEST_F(ScoreboardTest, RemovedPlayersLeaveTheScoreLinesButNotTheResultList) {
    addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    addplayer(300, 300);
    // The result list goes by the number of players at the start, so it keeps three entries after
    // the removal, while the score lines follow the players still present.
    startplayercount = 3;
    scores[0].score = 1, scores[1].score = 5, scores[2].score = 3;
    removeplayer(b);
    CScoreLine lines[4];
    ASSERT_EQ(scoreboardlines(lines), 2);
    EXPECT_STREQ(lines[0].name, "cursor");
    EXPECT_STREQ(lines[1].name, "huk") << "moves up one place";
    EXPECT_EQ(lines[1].score, 3);
    int order[4];
    ASSERT_EQ(resultorder(startplayercount, order), 3);
    EXPECT_EQ(order[0], 1) << "awd, though removed, heads the list";
}

// The rate is 1000 divided by the elapsed milliseconds, taken as at least 1. Unsigned subtraction
// carries it over the clock's wrap: 2 - 0xFFFFFFFE is 4, hence 250.
TEST_F(ScoreboardTest, FrameOnlyRateNeverDividesByZero) {
    struct Case {
        const char* what;
        Uint32 t0, now;
        double fps;
    } cases[] = {
        {"still within the frame's first millisecond counts as 1 ms", 500, 500, 1000.0},
        {"4 ms", 500, 504, 250.0},
        {"3 ms: not rounded", 500, 503, 1000.0 / 3},
        {"across the clock's wrap", 0xFFFFFFFEu, 2, 250.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(frameonlyfps(c.t0, c.now), c.fps) << c.what;
}

// Fixture fonts: font0 green, font1 red (line height 7), font2 blue (line height 11).
TEST_F(ScoreboardTest, ScoreLinesBounceWhileResultsAndFrameRateStay) {
    CPlayer* a = addplayer(100, 300);
    addplayer(200, 300);
    startplayercount = 2;
    // With topscore at 1 the score of 2 puts this line in font1, while the other player's 0 stays
    // in font0, so the colours tell the two lines apart.
    a->score->score = 2;
    gameover = true;
    showfps = true;
    for (int offset : {0, 20}) {
        yoffset = static_cast<Uint16>(offset);
        // Drawing raises topscore to 2, so both rounds are made to start from the same value.
        topscore = 1;
        clearscreen();
        drawscoreboard(SDL_GetTicks(), 0.0f, 0.0f);
        const std::string at = " at yoffset " + std::to_string(offset);
        EXPECT_TRUE(screenhas(0, offset, 60, offset + 6, 'r')) << "leader in font1" << at;
        EXPECT_FALSE(screenhas(0, offset, 60, offset + 6, 'g')) << at;
        EXPECT_TRUE(screenhas(0, offset + 7, 60, offset + 13, 'g')) << "second line in font0" << at;
        EXPECT_FALSE(screenhas(0, offset + 7, 60, offset + 13, 'r')) << at;
        // At offset 0 there are no rows above the first line to look at.
        if (offset > 0) {
            EXPECT_FALSE(screenhas(0, 0, 60, offset - 1, 'r')) << at;
        }
        EXPECT_TRUE(screenhas(230, 189, 260, 199, 'b')) << "title one font2 line above 200" << at;
        EXPECT_TRUE(screenhas(230, 200, 260, 210, 'b')) << "first rank" << at;
        EXPECT_TRUE(screenhas(230, 211, 260, 221, 'b')) << "second rank" << at;
        EXPECT_FALSE(screenhas(230, 222, 300, 240, 'b')) << "two slots, two ranks" << at;
        EXPECT_FALSE(screenhas(0, 150, 229, 240, 'b')) << at;
        EXPECT_TRUE(screenhas(0, 473, 200, 479, 'g')) << "frame-rate line at 480 - 7" << at;
        EXPECT_FALSE(screenhas(0, 440, 639, 472, 'g')) << at;
    }

    // The scores and players stay as they were, so the missing blue and green can only be due to
    // the two flags.
    gameover = false;
    showfps = false;
    yoffset = 0;
    clearscreen();
    drawscoreboard(SDL_GetTicks(), 0.0f, 0.0f);
    EXPECT_FALSE(screenhas(0, 150, 639, 479, 'b')) << "no result list before the decision";
    EXPECT_FALSE(screenhas(0, 440, 639, 479, 'g')) << "no frame-rate line unless asked";
}

namespace {

// The score board with the markers on, over a two-player frag match whose slots have
// plain pictures: slot 1 blue, slot 2 yellow (red and green are the fixture fonts').
class MarkedScoreboardTest : public CMatchFixture {
  protected:
    void SetUp() override {
        CMatchFixture::SetUp();
        loadfixturefonts();
        const Uint8 colours[2][3] = {{0, 0, 255}, {255, 255, 0}};
        for (int slot = 0; slot < 2; slot++) {
            // The sprite table is grouped by slot, POSE_COUNT entries each, so this sets the
            // standing picture of one slot.
            pictures[slot] =
                makesurface(30, 30, 16, colours[slot][0], colours[slot][1], colours[slot][2]);
            spr_player[slot * POSE_COUNT + POSE_STANDING_R].surface = pictures[slot];
        }
        currentmode = &frag;
        showmarkers = true;
    }
    // The sprites let go of the pictures before these are freed, so no table entry is left
    // pointing at a freed surface.
    void TearDown() override {
        showmarkers = false;
        for (int slot = 0; slot < 2; slot++) {
            spr_player[slot * POSE_COUNT + POSE_STANDING_R].surface = nullptr;
            SDL_FreeSurface(pictures[slot]);
        }
        CMatchFixture::TearDown();
    }
    // The last column of a line (y0..y1) that holds the colour, or -1.
    static int lastcolumn(int y0, int y1, char colour) {
        // Scans from the right edge one column at a time, so the first hit is where the text ends.
        for (int x = SCREEN_WIDTH - 1; x >= 0; x--)
            if (screenhas(x, y0, x, y1, colour)) return x;
        return -1;
    }
    SDL_Surface* pictures[2] = {};
    CModeFrag frag;
};

} // namespace

// Fixture fonts: font0 green and font1 red with line height 7, every glyph a solid block.
TEST_F(MarkedScoreboardTest, SwatchesComputerMarksAndTheTargetLine) {
    CPlayer* human = addplayer(100, 300);
    CPlayer* computer = addplayer(200, 300);
    computer->cpu = true;
    human->score->score = 3; // the leader's line is in font1
    frag.limit = 40;
    // Comparing each probe with the flag checks both ways in one loop: what must appear with the
    // markers on must be gone with them off.
    for (bool markers : {true, false}) {
        SCOPED_TRACE(markers ? "markers on" : "markers off");
        showmarkers = markers;
        topscore = 1;
        clearscreen();
        drawscoreboard(SDL_GetTicks(), 0.0f, 0.0f);
        // Each line's swatch: the slot's colour inside a light frame, left of its text.
        EXPECT_EQ(screencolour(3, 3) == 'b', markers) << "slot 1's swatch";
        // The second line starts 7 rows down, so its swatch is probed at row 7 + 3 = 10.
        EXPECT_EQ(screencolour(3, 10) == 'y', markers) << "slot 2's swatch";
        EXPECT_EQ(screencolour(0, 3) == '.', true) << "the swatch's dark rim";
        // With font0 7 pixels high the text starts at column 10 beside a swatch, and at column 0
        // without one. In the second case the check below has no columns to search.
        const int textx = markers ? font0.height() + 3 : 0;
        EXPECT_FALSE(screenhas(0, 0, textx - 1, 13, 'r') || screenhas(0, 0, textx - 1, 13, 'g'))
            << "no text left of where the lines begin";
        char line[64];
        // The expected text is built again in the score line's format, so its width gives the last
        // column: start + width - 1.
        snprintf(line, sizeof line, "%3d %s", 3, human->score->name);
        EXPECT_EQ(lastcolumn(0, 6, 'r'), textx + font1.width(line) - 1) << "the human's line";
        snprintf(line, sizeof line, "%3d %s%s", 0, computer->score->name, markers ? " cpu" : "");
        EXPECT_EQ(lastcolumn(7, 13, 'g'), textx + font0.width(line) - 1)
            << "the computer's line, marked";
        // What the match is played to, centred at the top with the markers on only.
        const int w = font0.width("to 40");
        const int left = (SCREEN_WIDTH - w) / 2;
        EXPECT_EQ(screenhas(left, 0, left + w - 1, 6, 'g'), markers) << "\"to 40\"";
        // Together with the next check this pins down both ends of the text, so a wider or shifted
        // one would fail. The search starts at column 200, clear of the score lines on the left.
        EXPECT_FALSE(screenhas(200, 0, left - 1, 6, 'g'));
        EXPECT_FALSE(screenhas(left + w, 0, 639, 6, 'g'));
    }
}
