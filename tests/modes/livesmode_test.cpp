/*
 * Checks the mode in which the score counts down the lives left. The contact code reports each
 * stomp to the current mode, which takes a life from the victim and removes the player at zero;
 * the match is decided when one player remains. Scores are set to 1 after init, because init gives
 * everyone the full limit.
 */
#include "core/bounce.h"
#include "core/settings.h"
#include "effects/corpse.h"
#include "effects/text.h"
#include "modes/livesmode.h"
#include "player/contact.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

namespace {

class LivesModeTest : public CMatchFixture {
  protected:
    void SetUp() override {
        CMatchFixture::SetUp();
        currentmode = &lives;
    }
    void kill(CPlayer* a, CPlayer* b) {
        abovevictim(a, b);
        collideplayers(a, b);
    }
    CModeLives lives;
};

} // namespace

TEST_F(LivesModeTest, EveryoneStartsWithTheLimitAndAKillCostsOnlyTheVictim) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    CPlayer* c = addplayer(300, 300);
    lives.init();
    for (CPlayer* p : {a, b, c})
        EXPECT_EQ(p->score->score, 10);
    kill(a, b);
    EXPECT_EQ(a->score->score, 10) << "the killer's stock stays";
    EXPECT_EQ(b->score->score, 9);
    EXPECT_EQ(players.count, 3);
    EXPECT_EQ(effects<CEyecandyCorpse>(), 1) << "the victim respawned";
    EXPECT_FALSE(gameover);
}

TEST_F(LivesModeTest, LastLifeOfTheOtherOfTwoDecidesTheMatch) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    lives.init();
    b->score->score = 1;
    kill(a, b);
    ASSERT_EQ(players.count, 1);
    EXPECT_EQ(players.list[0], a);
    // Read from the score record and not through b, because the player object is deleted when the
    // mode takes it out.
    EXPECT_EQ(scores[1].score, 0) << "the removed player's record shows 0";
    EXPECT_EQ(lives.winner, a);
    EXPECT_TRUE(gameover);
    EXPECT_EQ(effects<CEyecandyFlyingCorpse>(), 1);
    EXPECT_EQ(effects<CEyecandyCorpse>(), 0) << "no respawn";

    winnertimer = 0;
    // Drops the flying corpse and anything else from the kill, so the one text counted below must
    // come from this update.
    eyecandy.clear();
    lives.update();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_STREQ(texts()[0]->text, "winner");
}

TEST_F(LivesModeTest, WithThreePlayersTheMatchGoesOnUntilOneIsLeft) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    CPlayer* c = addplayer(300, 300);
    lives.init();
    b->score->score = 1;
    c->score->score = 1;
    // The killer has one life left too, but only the victim pays. The list then closes up: c moves
    // from index 2 to 1.
    kill(c, b);
    ASSERT_EQ(players.count, 2);
    EXPECT_EQ(players.list[0], a);
    EXPECT_EQ(players.list[1], c);
    EXPECT_FALSE(gameover);
    EXPECT_EQ(lives.winner, nullptr);

    kill(a, c);
    ASSERT_EQ(players.count, 1);
    EXPECT_EQ(players.list[0], a);
    EXPECT_EQ(lives.winner, a);
    EXPECT_TRUE(gameover);
    // One flying corpse for each of the two last lives, b's and c's.
    EXPECT_EQ(effects<CEyecandyFlyingCorpse>(), 2);
}
