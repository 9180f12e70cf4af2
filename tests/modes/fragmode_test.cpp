/*
 * Checks that the match ends with the stomp that reaches the frag limit, and how the "winner" text
 * then repeats. The first test goes through the contact code; the second calls onkill and update
 * directly to count frames. The text's countdown is the global winnertimer, which outlives a
 * match, so a test that depends on its phase has to set it first.
 */
#include "core/settings.h"
#include "effects/corpse.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "match/match.h"
#include "modes/fragmode.h"
#include "player/contact.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FragModeTest : public CMatchFixture {
  protected:
    void SetUp() override {
        CMatchFixture::SetUp();
        currentmode = &frag;
    }
    // The update numbers (from 0) on which a "winner" text rose, over that many updates.
    std::vector<int> winnerframes(int updates) {
        // Detects a text by the list growing, so it relies on nothing else adding or removing
        // texts during these updates.
        std::vector<int> frames;
        for (int i = 0; i < updates; i++) {
            size_t before = texts().size();
            frag.update();
            if (texts().size() > before) frames.push_back(i);
        }
        return frames;
    }
    CModeFrag frag;
};

} // namespace

TEST_F(FragModeTest, TheStompThatReachesTheLimitWins) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    CPlayer* c = addplayer(300, 300);
    frag.init();
    // The limit starts at 20, so the first stomp makes 19 and the second one wins.
    a->score->score = 18;
    abovevictim(a, c);
    collideplayers(a, c);
    EXPECT_EQ(a->score->score, 19);
    EXPECT_EQ(players.count, 3) << "one short of the limit: the victim respawns";
    EXPECT_FALSE(gameover);
    EXPECT_EQ(frag.winner, nullptr);

    abovevictim(a, b);
    collideplayers(a, b);
    EXPECT_EQ(a->score->score, 20);
    ASSERT_EQ(players.count, 1);
    EXPECT_EQ(players.list[0], a);
    EXPECT_EQ(players.list[1], nullptr);
    EXPECT_EQ(frag.winner, a);
    EXPECT_TRUE(gameover);
    EXPECT_EQ(effects<CEyecandyFlyingCorpse>(), 2) << "everyone else flies off";
    EXPECT_EQ(effects<CEyecandyCorpse>(), 1) << "only the first victim respawned";
}

TEST_F(FragModeTest, WinnerTextRisesEvery21FramesAndTheCountdownCarriesOver) {
    winnertimer = 0;
    CPlayer* a = addplayer(100.7f, 300.2f);
    CPlayer* b = addplayer(200, 300);
    frag.init();
    // A direct onkill adds no stomp point, so the score must already stand at the limit.
    a->score->score = frag.limit;
    ASSERT_TRUE(frag.onkill(a, b));
    EXPECT_EQ(winnerframes(43), (std::vector<int>{0, 21, 42}));
    std::vector<CEyecandyText*> t = texts();
    EXPECT_STREQ(t[0]->text, "winner");
    EXPECT_EQ(t[0]->font, &font2);
    EXPECT_FLOAT_EQ(t[0]->vely, -9.0f);
    EXPECT_FLOAT_EQ(t[0]->y, 300.0f);
    EXPECT_FLOAT_EQ(t[0]->x, 114.0f - font2.width("winner") / 2) << "centred on trunc(x) + 14";
    EXPECT_EQ(winnerframes(5), std::vector<int>{}); // leaves the countdown at 15

    // The next match neither resets the countdown nor shows a winner before someone wins.
    cleanupmatch();
    a = addplayer(100, 300);
    b = addplayer(200, 300);
    frag.init();
    EXPECT_EQ(frag.winner, nullptr);
    EXPECT_EQ(winnerframes(30), std::vector<int>{});
    a->score->score = frag.limit;
    ASSERT_TRUE(frag.onkill(a, b));
    // The 30 updates without a winner left the countdown at 15. It runs out on update 15, and the
    // next text follows 21 updates later, on 36.
    EXPECT_EQ(winnerframes(37), (std::vector<int>{15, 36}));
}
