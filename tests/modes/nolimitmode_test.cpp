/*
 * Stomps once with a score of 100000 and checks that the point still counts, the victim respawns
 * and the match goes on, since this mode sets no limit that could end it.
 */
#include "core/bounce.h"
#include "effects/corpse.h"
#include "player/contact.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

namespace {

using NoLimitModeTest = CMatchFixture; // the fixture's current mode is the no-limit mode

} // namespace

TEST_F(NoLimitModeTest, NoNumberOfKillsEndsTheMatch) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(200, 300);
    a->score->score = 100000;
    abovevictim(a, b);
    collideplayers(a, b);
    EXPECT_EQ(a->score->score, 100001);
    EXPECT_EQ(players.count, 2);
    EXPECT_FALSE(gameover);
    EXPECT_EQ(effects<CEyecandyCorpse>(), 1) << "the victim respawned";
}
