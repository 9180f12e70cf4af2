// Reading the controls, horizontal speed, jumps, the computer's steering and the removals.

#include "core/rng.h"
#include "effects/corpse.h"
#include "player/playerfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using ControlTest = CPlayerFixture;

// Floor row of the control tests' level.
const int FLOOR = 10;

} // namespace

// The player is built from slot 1's sprites and score, so pose i has to come from
// spr_player[POSE_COUNT + i]. It begins with jumplatch set, which keeps a jump key that is already
// down from causing a jump.
TEST_F(ControlTest, NewPlayerStartsAirborneLockedAtARandomPlaceWithItsScoreCleared) {
    // A score other than 0 makes the check for 0 below prove that the constructor wrote it.
    scores[1].score = 7;
    seedrandom(5);
    const float x = static_cast<float>(randomnumber() % 640),
                y = static_cast<float>(randomnumber() % 416);
    // Rewinds the generator so that the constructor draws the same numbers that gave x and y. This
    // holds as long as it draws x before y and takes no other random number first.
    seedrandom(5);
    CPlayer p(SDLK_a, SDLK_d, SDLK_w, &spr_player[POSE_COUNT], &scores[1], true);
    EXPECT_FLOAT_EQ(p.x, x) << "the first try of an empty level is taken";
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_EQ(p.score, &scores[1]);
    EXPECT_EQ(scores[1].score, 0);
    for (int i = 0; i < POSE_COUNT; i++)
        EXPECT_EQ(p.sprites[i], &spr_player[POSE_COUNT + i]);
    EXPECT_TRUE(p.inair && p.jumplatch && p.cpu);
    EXPECT_FALSE(p.cpuleft || p.cpuright || p.cpujump);
    EXPECT_EQ(p.keyleft, SDLK_a);
    EXPECT_EQ(p.keyright, SDLK_d);
    EXPECT_EQ(p.keyjump, SDLK_w);
    EXPECT_EQ(p.velx, 0.0f);
    EXPECT_EQ(p.vely, 0.0f);
    for (int32_t field : {p.inputdir, p.spriteindex, p.animtimer, p.streak, p.airstreak})
        EXPECT_EQ(field, 0);
}

TEST_F(ControlTest, HorizontalControlAcceleratesCapsAndDecays) {
    struct Case {
        const char* what;
        bool left, right;
        float velx, expectvelx;
        int inputdir;
    } cases[] = {
        {"both keys cancel and the speed decays", true, true, 2.0f, 1.8f, 0},
        {"both keys cancel, decay from the left", true, true, -2.0f, -1.8f, 0},
        {"decay stops at zero from above", false, false, 0.1f, 0.0f, 0},
        {"decay stops at zero from below", false, false, -0.1f, 0.0f, 0},
        {"a push-apart 6.0 is cut to 4 when pushing the same way", false, true, 6.0f, 4.0f, 1},
        {"a push-apart 6.0 only slows by 0.6 against the control", true, false, 6.0f, 5.4f, -1},
        {"mirrored: -6.0 with left held", true, false, -6.0f, -4.0f, -1},
        {"mirrored: -6.0 with right held", false, true, -6.0f, -5.4f, 1},
        {"above 4 without control decays by 0.2", false, false, 6.0f, 5.8f, 0},
    };
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* p = addstanding(300, FLOOR);
    for (const Case& c : cases) {
        // move() changes position and speed, so every row starts again from the same spot on the
        // floor.
        p->x = 300, p->y = standingy(FLOOR), p->vely = 1.0f;
        p->velx = c.velx;
        keys[SDLK_LEFT] = c.left;
        keys[SDLK_RIGHT] = c.right;
        p->move();
        EXPECT_FLOAT_EQ(p->velx, c.expectvelx) << c.what;
        EXPECT_EQ(p->inputdir, c.inputdir) << c.what;
    }
}

// Six frames of 0.6 give 3.6; the seventh would give 4.2 and is cut to 4.0. On the way down, 4.0 /
// 0.2 makes the 20 frames.
TEST_F(ControlTest, SpeedReachesFourInSevenFramesAndZeroTwentyFramesLater) {
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* p = addstanding(100, FLOOR);
    const float series[] = {0.6f, 1.2f, 1.8f, 2.4f, 3.0f, 3.6f, 4.0f, 4.0f};
    keys[SDLK_RIGHT] = 1;
    for (float v : series) {
        p->move();
        // Adding 0.6 repeatedly in float drifts a little, hence the tolerance.
        EXPECT_NEAR(p->velx, v, 1e-5f);
    }
    keys[SDLK_RIGHT] = 0;
    int frames = 0;
    // Comparing with exactly 0 works because the decay lands on zero instead of stepping over it.
    // The limit of 100 frames keeps a failure from looping forever.
    while (p->velx != 0.0f && frames < 100) {
        p->move();
        frames++;
    }
    EXPECT_EQ(frames, 20);
}

TEST_F(ControlTest, HeldJumpKeyJumpsOnce) {
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* p = addstanding(300, FLOOR);
    p->move(); // one frame with the key up clears the latch of a new player
    keys[SDLK_UP] = 1;
    // Long enough for the whole jump and the landing, so a latch that did not hold would show up
    // as a second jump.
    for (int f = 0; f < 150; f++)
        p->move();
    EXPECT_EQ(jumps(), 1);
    EXPECT_FALSE(p->inair) << "landed again and stands with the key still held";
}

// Releasing the key clears the latch even in the air, and a new press up there neither jumps nor
// uses itself up. The held key therefore acts in the first move() that starts on the ground.
TEST_F(ControlTest, PressHeldThroughLandingJumpsInTheFirstFrameAfterIt) {
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* p = addstanding(300, FLOOR);
    p->move();
    keys[SDLK_UP] = 1;
    p->move();
    ASSERT_EQ(jumps(), 1);
    keys[SDLK_UP] = 0; // let go in the air...
    p->move();
    keys[SDLK_UP] = 1; // ...and press again long before landing
    int frame = 0;
    while (p->inair && frame < 100) {
        p->move();
        frame++;
        // This includes the landing frame: the move() that clears inair must not jump yet.
        ASSERT_EQ(jumps(), 1) << "no jump in the air, frame " << frame;
    }
    ASSERT_FALSE(p->inair);
    p->move();
    EXPECT_EQ(jumps(), 2);
    // y grows downwards, so a smaller y means the jump already lifted the player in this frame.
    EXPECT_LT(p->y, standingy(FLOOR));
}

TEST_F(ControlTest, NewOrRespawnedPlayerWithJumpHeldWaitsForANewPress) {
    for (bool respawned : {false, true}) {
        cleanupmatch();
        // jumps() has to count from zero again in the second round.
        played.clear();
        fillall(TILE_EMPTY);
        fillrow(14, FIXTURE_WALL); // a floor below every free place
        CPlayer* p = nullptr;
        if (respawned) {
            p = addstanding(300, 14);
            // Cleared on purpose, so that the latch can hold the jump back below only if respawn()
            // sets it again.
            p->jumplatch = false;
            keys[SDLK_UP] = 1;
            p->respawn();
        } else {
            keys[SDLK_UP] = 1;
            p = new CPlayer(SDLK_LEFT, SDLK_RIGHT, SDLK_UP, &spr_player[0], &scores[0], false);
            players.list[players.count++] = p;
        }
        // The key stays down during the fall and after the landing, so the latch has to survive
        // both.
        for (int f = 0; f < 120; f++)
            p->move();
        EXPECT_FALSE(p->inair) << "respawned: " << respawned << ", fell to the floor";
        EXPECT_EQ(jumps(), 0) << "respawned: " << respawned;
        // One frame with the key up clears the latch, and the next frame with it down counts as a
        // new press.
        keys[SDLK_UP] = 0;
        p->move();
        keys[SDLK_UP] = 1;
        p->move();
        EXPECT_EQ(jumps(), 1) << "respawned: " << respawned << ", a new press jumps";
    }
}

// The rows pin down the limits on both sides. A target that is level or lower is chased, while one
// above is fled from when less than 90 away sideways, so the computer is not caught underneath it.
// It jumps when a target that is not lower is less than 45 away sideways, or when the target is
// more than 70 higher: 294 - 223 = 71 jumps, 294 - 224 = 70 does not.
TEST_F(ControlTest, ComputerSteersTowardOrAwayFromTheNearestPlayer) {
    struct Case {
        const char* what;
        float tx, ty;
        bool left, right, jump;
    } cases[] = {
        // The computer stands at (300, 294).
        {"target straight below: no horizontal control", 300, 394, false, false, false},
        {"target straight above and close: jumps only", 300, 244, false, false, true},
        {"level to the right: chases", 400, 294, false, true, false},
        {"lower to the right: chases", 350, 394, false, true, false},
        {"above, right, 89 away: backs off", 389, 244, true, false, false},
        {"above, right, 90 away: stands", 390, 244, false, false, false},
        {"level to the left: chases", 200, 294, true, false, false},
        {"above, left, 89 away: backs off", 211, 244, false, true, false},
        {"above, left, 90 away: stands", 210, 244, false, false, false},
        {"level, 44 to the right: chases and jumps", 344, 294, false, true, true},
        {"level, 45 to the right: chases without jumping", 345, 294, false, true, false},
        {"level, 44 to the left: chases and jumps", 256, 294, true, false, true},
        {"71 above and far: jumps", 500, 223, false, false, true},
        {"70 above and far: does not jump", 500, 224, false, false, false},
    };
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* me = addstanding(300, FLOOR);
    CPlayer* target = addplayer(0, 0);
    me->cpu = true;
    keys[SDLK_LEFT] = keys[SDLK_RIGHT] = 1; // a computer ignores its slot's run keys
    for (const Case& c : cases) {
        played.clear();
        // The previous row may have left the computer moving, in the air or with the latch set,
        // and each of these would change the result of this one.
        me->x = 300, me->y = standingy(FLOOR), me->velx = 0, me->vely = 1.0f;
        me->inair = false, me->jumplatch = false;
        target->x = c.tx, target->y = c.ty;
        me->move();
        EXPECT_EQ(me->cpuleft, c.left) << c.what;
        EXPECT_EQ(me->cpuright, c.right) << c.what;
        EXPECT_EQ(me->cpujump, c.jump) << c.what;
        // From a standstill one frame of control gives 0.6, so the speed shows that the decision
        // takes effect in the same move() that made it.
        EXPECT_FLOAT_EQ(me->velx, c.right ? 0.6f : c.left ? -0.6f : 0.0f) << c.what;
        EXPECT_EQ(jumps(), c.jump ? 1 : 0) << c.what;
    }
}

TEST_F(ControlTest, ComputerAloneReleasesItsControlsButHearsItsJumpKey) {
    fillrow(FLOOR, FIXTURE_WALL);
    CPlayer* me = addstanding(300, FLOOR);
    me->cpu = true;
    // Set beforehand, so the test shows that move() drops old decisions when there is no target,
    // and does so before cpujump can cause a jump.
    me->cpuleft = me->cpuright = me->cpujump = true;
    me->move();
    EXPECT_FALSE(me->cpuleft || me->cpuright || me->cpujump);
    EXPECT_EQ(jumps(), 0);
    keys[SDLK_UP] = 1;
    me->move();
    EXPECT_EQ(jumps(), 1) << "the slot's jump key drives a computer player too";
}

// Differences are truncated to whole numbers and compared as squared distances: 30.9 counts as 30,
// giving 900 on both sides, and the earlier entry wins the tie. The search limit is 640 * 640 +
// 480 * 480 = 640000 and is itself excluded, while 639 and 480 give 638721 and are accepted.
TEST_F(ControlTest, NearestPlayerPrefersTheEarlierOfEqualDistances) {
    struct Case {
        const char* what;
        float mx, my, ax, ay, bx, by;
        int expect; // entry of players chosen, -1 for none
    } cases[] = {
        {"same distance either side: the earlier entry", 100, 100, 130, 100, 70, 100, 1},
        {"same distance after truncation (30.9 counts as 30)", 100, 100, 130.9f, 100, 70, 100, 1},
        {"the later entry when it is nearer", 100, 100, 131, 100, 70, 100, 2},
        {"exactly 640000 away is never chosen", 0, 0, 640, 480, 480, 640, -1},
        {"just inside the screen diagonal", 0, 0, 640, 480, 639, 480, 2},
    };
    CPlayer* me = addplayer(0, 0);
    CPlayer* a = addplayer(0, 0);
    CPlayer* b = addplayer(0, 0);
    for (const Case& c : cases) {
        me->x = c.mx, me->y = c.my;
        a->x = c.ax, a->y = c.ay, b->x = c.bx, b->y = c.by;
        CPlayer* got = me->nearestplayer();
        EXPECT_EQ(got, c.expect < 0 ? nullptr : players.list[c.expect]) << c.what;
    }
    cleanupmatch();
    CPlayer* alone = addplayer(100, 100);
    EXPECT_EQ(alone->nearestplayer(), nullptr) << "alone in the match";
}

TEST_F(ControlTest, RemovePlayerClosesTheGapAndLeavesAFlyingCorpse) {
    CPlayer* a = addplayer(10, 10);
    CPlayer* b = addplayer(200.7f, 100.6f);
    CPlayer* c = addplayer(30, 30);
    // Fetched before the removal, so that the checks below need nothing from b afterwards.
    CSprite* flying = b->sprites[POSE_DEADFLYING];
    removeplayer(b);
    EXPECT_EQ(players.count, 2);
    EXPECT_EQ(players.list[0], a);
    EXPECT_EQ(players.list[1], c);
    // c moved from entry 2 to entry 1, and the entry it left must be cleared rather than keep a
    // second pointer to it.
    EXPECT_EQ(players.list[2], nullptr);
    ASSERT_EQ(eyecandy.count, 1);
    auto* corpse = dynamic_cast<CEyecandyFlyingCorpse*>(eyecandy.list[0]);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->sprite, flying);
    EXPECT_FLOAT_EQ(corpse->x, 200.0f) << "x truncated";
    // The bottom edge lies 25 below y: 100.6 + 25 = 125.6, cut to 125.
    EXPECT_FLOAT_EQ(corpse->y, 125.0f) << "bottom edge truncated";
    EXPECT_FLOAT_EQ(corpse->vely, -9.9f);
}

// Every position is tried because removals close gaps and shift the entries behind them, so a loop
// over the list could skip a player or lose the one to keep.
TEST_F(ControlTest, RemoveAllButOneKeepsItAtEntryZero) {
    for (int keep = 0; keep < 4; keep++) {
        // Also empties eyecandy, without which the three corpses of the previous round would be
        // counted again.
        cleanupmatch();
        std::vector<CPlayer*> all;
        for (int i = 0; i < 4; i++)
            all.push_back(addplayer(100.0f * i, 50));
        removeallplayersbut(all[keep]);
        EXPECT_EQ(players.count, 1) << "keeping entry " << keep;
        EXPECT_EQ(players.list[0], all[keep]) << "keeping entry " << keep;
        for (int i = 1; i < 4; i++)
            EXPECT_EQ(players.list[i], nullptr) << "entry " << i;
        EXPECT_EQ(effects<CEyecandyFlyingCorpse>(), 3) << "keeping entry " << keep;
        EXPECT_EQ(eyecandy.count, 3);
    }
}
