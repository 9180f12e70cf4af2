// The contract of every mode's onkill: true exactly when the mode has taken the victim out
// of the match (which deletes it). A wrong false makes the stomp code respawn a deleted
// player; a wrong true leaves a player in the match that nobody respawns.

#include "core/settings.h"
#include "match/match.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/nolimitmode.h"
#include "modes/timemode.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using OnkillContract = CMatchFixture;

bool listed(const CPlayer* p) {
    for (int i = 0; i < players.count; i++)
        if (players.list[i] == p) return true;
    return false;
}

template <class T> CMode* make() {
    return new T;
}

struct KillCase {
    const char* what;
    CMode* (*make)();
    int bystanders; // players besides killer and victim
    // Sets the scene after init and before the kill.
    void (*prepare)(CMode* mode, CPlayer* killer, CPlayer* victim);
};

void nothing(CMode*, CPlayer*, CPlayer*) {}

const KillCase CASES[] = {
    {"frag: an ordinary kill", make<CModeFrag>, 1, nothing},
    {"frag: the kill that reaches the limit", make<CModeFrag>, 1,
     [](CMode* m, CPlayer* k, CPlayer*) {
         k->score->score = static_cast<CModeFrag*>(m)->limit - 1;
     }},
    {"time: a kill while the clock runs", make<CModeTime>, 1, nothing},
    {"time: a kill after the time is up", make<CModeTime>, 1,
     [](CMode* m, CPlayer*, CPlayer*) { static_cast<CModeTime*>(m)->timeleft = -1; }},
    {"lives: a kill that leaves lives", make<CModeLives>, 1, nothing},
    {"lives: the last life of one of three", make<CModeLives>, 1,
     [](CMode*, CPlayer*, CPlayer* v) { v->score->score = 1; }},
    {"lives: the last life of the other of two", make<CModeLives>, 0,
     [](CMode*, CPlayer*, CPlayer* v) { v->score->score = 1; }},
    {"chicken: the first kill makes the chicken", make<CModeChicken>, 1, nothing},
    {"chicken: killing the chicken", make<CModeChicken>, 1,
     [](CMode* m, CPlayer*, CPlayer* v) { static_cast<CModeChicken*>(m)->chicken = v; }},
    {"chicken: the chicken kills", make<CModeChicken>, 1,
     [](CMode* m, CPlayer* k, CPlayer*) { static_cast<CModeChicken*>(m)->chicken = k; }},
    {"no limit: any kill", make<CModeNoLimit>, 1, nothing},
};

} // namespace

TEST_F(OnkillContract, TrueExactlyWhenTheVictimIsOutOfTheMatch) {
    for (const KillCase& c : CASES) {
        SCOPED_TRACE(c.what);
        resetmatch();
        std::unique_ptr<CMode> mode(c.make());
        currentmode = mode.get();
        CPlayer* killer = addplayer(100, 300);
        const CPlayer* victim = addplayer(200, 300);
        for (int i = 0; i < c.bystanders; i++)
            addplayer(300.0f + 100 * i, 300);
        mode->init();
        c.prepare(mode.get(), killer, players.list[1]);
        killer->score->score++; // the stomp's point, counted before onkill
        const bool out = mode->onkill(killer, players.list[1]);
        // Only the pointer is compared: a taken-out victim no longer exists.
        const bool gone = !listed(victim);
        if (out) {
            EXPECT_TRUE(gone) << "onkill returned true, but the victim is still in the match";
        } else {
            EXPECT_FALSE(gone) << "onkill returned false, but took the victim out of the match"
                                  " (the stomp would now respawn a deleted player)";
        }
        ASSERT_TRUE(listed(killer)) << "the killer stays in every mode";
        resetmatch();
        currentmode = &nolimit;
    }
}
