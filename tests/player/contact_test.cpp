/*
 * Checks what two touching players do to each other: whether their boxes overlap, the kill by
 * landing on a head, and the push to the sides when neither landed. The tests place players
 * through the shared fixture, give them a position at the start of the frame in oldy where it
 * matters, and call playersoverlap, stomp or collideplayers directly. The outcome is read from
 * scores, positions, speeds and streaks, and from the texts, corpses and sounds left behind.
 */
#include "core/settings.h"
#include "effects/corpse.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "match/match.h"
#include "modes/livesmode.h"
#include "player/contact.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {

using ContactTest = CMatchFixture;

} // namespace

// A box covers columns x to x+29 and rows y to y+25, with the coordinates truncated toward zero
// first. So -30.5 becomes -30 and ends at column -1, which -0.5 (column 0) misses and -1.0 shares.
// Rounding down would end that box at -2 and fail the -1.0 row.
TEST_F(ContactTest, BoxesOverlapUpToASharedEdgePixel) {
    struct Case {
        const char* what;
        float ax, ay, bx, by;
        bool overlap;
    } cases[] = {
        {"sharing the column x+29", 100, 100, 129, 100, true},
        {"one column apart", 100, 100, 130, 100, false},
        {"sharing the column, b on the left", 129, 100, 100, 100, true},
        {"sharing the row y+25", 100, 100, 100, 125, true},
        {"one row apart", 100, 100, 100, 126, false},
        {"sharing the row, b above", 100, 125, 100, 100, true},
        {"fractions truncate: 129.9 is column 129", 100, 100, 129.9f, 100, true},
        {"-0.5 truncates to column 0, clear of a box ending at -1", -30.5f, 100, -0.5f, 100, false},
        {"-1.0 is column -1, shared with a box ending at -1", -30.5f, 100, -1.0f, 100, true},
        {"no wrap-around between the left and right edges", -10, 100, 620, 100, false},
    };
    CPlayer* a = addplayer(0, 0);
    CPlayer* b = addplayer(0, 0);
    for (const Case& c : cases) {
        a->x = c.ax, a->y = c.ay, b->x = c.bx, b->y = c.by;
        EXPECT_EQ(playersoverlap(a, b), c.overlap) << c.what;
    }
}

TEST_F(ContactTest, FallingOntoAPlayerKillsItWhicheverIsEarlierInTheList) {
    for (bool killerfirst : {true, false}) {
        cleanupmatch();
        CPlayer* first = addplayer(200, 300);
        CPlayer* second = addplayer(200, 300);
        CPlayer* killer = killerfirst ? first : second;
        CPlayer* victim = killerfirst ? second : first;
        abovevictim(killer, victim);
        ASSERT_TRUE(playersoverlap(first, second));
        // The pair goes in list order, so in the second pass the killer is the second argument,
        // and collideplayers has to try the stomp in both directions.
        collideplayers(first, second);
        EXPECT_EQ(killer->score->score, 1) << "killer first: " << killerfirst;
        EXPECT_EQ(victim->score->score, 0);
        EXPECT_FLOAT_EQ(killer->y, 275.0f) << "stands on the victim's old top edge";
        EXPECT_EQ(effects<CEyecandyCorpse>(), 1) << "the victim respawned";
        EXPECT_TRUE(bouncing);
    }
}

TEST_F(ContactTest, JumpingUpIntoTheFeetOfAPlayerAboveKillsTheJumper) {
    CPlayer* jumper = addplayer(200, 294);
    CPlayer* above = addplayer(205, 270); // feet at 295, standing still
    jumper->oldy = 305;                   // its head came up from 305 to 294, into the feet
    jumper->vely = -9.0f;
    ASSERT_TRUE(playersoverlap(jumper, above));
    collideplayers(jumper, above);
    EXPECT_EQ(above->score->score, 1);
    EXPECT_EQ(jumper->score->score, 0);
    // The killer did not move, yet it is lifted like one that fell: 294 - 25 puts its feet on the
    // jumper's head row.
    EXPECT_FLOAT_EQ(above->y, 269.0f);
}

TEST_F(ContactTest, StompNeedsFeetAboveTheHeadBeforeAndOnItNow) {
    struct Case {
        const char* what;
        // Whole pixels; the feet are 25 rows lower. With a head at 300, 275 gives feet at 300 and
        // counts as above, 276 gives 301 and does not.
        int32_t killeroldy;
        float killery;
        float victimy; // also the victim's position at the start of the frame
        bool kills;
    } cases[] = {
        {"feet exactly on the head at the start of the frame", 275, 276.0f, 300.0f, true},
        {"feet one pixel into the head at the start", 276, 277.0f, 300.0f, false},
        {"feet just reaching the head now", 270, 275.0f, 300.0f, true},
        {"feet a fraction short of it (299.9 truncates to 299)", 270, 274.9f, 300.0f, false},
        {"feet at 300.2 reach a head at 300.5: both are row 300", 270, 275.2f, 300.5f, true},
    };
    for (const Case& c : cases) {
        cleanupmatch();
        CPlayer* killer = addplayer(200, c.killery);
        CPlayer* victim = addplayer(200, c.victimy);
        killer->oldy = c.killeroldy;
        EXPECT_EQ(killer->stomp(victim), c.kills) << c.what;
        EXPECT_EQ(killer->score->score, c.kills ? 1 : 0) << c.what;
    }
}

TEST_F(ContactTest, NoStompWithoutStartingAboveTheVictim) {
    CPlayer* a = addplayer(200, 300);
    CPlayer* b = addplayer(210, 290);
    // b is 10 rows higher, but its feet began at 290 + 25 = 315, below a's head at 300, and a's
    // began at 325, below b's head at 290. Neither started above the other, so both directions
    // fail.
    a->oldy = 300, b->oldy = 290; // side by side, overlapping rows all frame
    b->velx = -1.0f;
    EXPECT_FALSE(a->stomp(b));
    EXPECT_FALSE(b->stomp(a));
    EXPECT_EQ(a->score->score + b->score->score, 0);
    EXPECT_FLOAT_EQ(b->y, 290.0f) << "a failed stomp changes nothing";
    EXPECT_TRUE(played.empty());
}

TEST_F(ContactTest, HeldJumpKeyBouncesHigher) {
    CPlayer* killer = addplayer(200, 300);
    CPlayer* victim = addplayer(200, 300);
    for (bool held : {true, false}) {
        keys[killer->keyjump] = held;
        victim->y = 300, victim->oldy = 300;
        abovevictim(killer, victim);
        ASSERT_TRUE(killer->stomp(victim));
        EXPECT_FLOAT_EQ(killer->vely, held ? -9.0f : -4.5f) << "jump key held: " << held;
    }
    // A computer's virtual jump does not count.
    keys[killer->keyjump] = 0;
    killer->cpujump = true;
    victim->y = 300, victim->oldy = 300;
    abovevictim(killer, victim);
    ASSERT_TRUE(killer->stomp(victim));
    EXPECT_FLOAT_EQ(killer->vely, -4.5f);
}

TEST_F(ContactTest, AirCombosShowExcellentFromTheSecondAirStomp) {
    struct Step {
        const char* what;
        bool inair;
        int airstreak; // after the stomp
        bool excellent;
    } steps[] = {
        {"first stomp in the air", true, 1, false},
        {"a stomp from standing neither counts nor resets", false, 1, false},
        {"second air stomp", true, 2, true},
        {"third air stomp", true, 3, true},
    };
    CPlayer* killer = addplayer(200, 300);
    CPlayer* victim = addplayer(200, 300);
    // The steps build on each other: one killer keeps its airstreak through all four, so their
    // order matters. Only the effects are cleared, or an EXCELLENT from the step before would be
    // found again.
    for (const Step& s : steps) {
        eyecandy.clear();
        killer->inair = s.inair;
        victim->y = 300, victim->oldy = 300, victim->x = 200;
        abovevictim(killer, victim);
        ASSERT_TRUE(killer->stomp(victim)) << s.what;
        EXPECT_EQ(killer->airstreak, s.airstreak) << s.what;
        int found = 0;
        // The killer's kill streak grows as well and brings texts of its own, so the search goes
        // by the words and not by the number of texts.
        for (CEyecandyText* t : texts())
            if (std::string(t->text) == "EXCELLENT") {
                found++;
                EXPECT_EQ(t->font, &font2);
                EXPECT_FLOAT_EQ(t->vely, -13.5f);
            }
        EXPECT_EQ(found, s.excellent ? 1 : 0) << s.what;
    }
}

TEST_F(ContactTest, KillStreaksAreAnnouncedForKillerAndVictim) {
    struct Case {
        const char* what;
        // The text gives the streak after the kill, so 1 becomes "2 - doublekill", while the
        // victim's word comes from the streak it had, 6 for rampage.
        int killerstreak, victimstreak; // before the stomp
        const char* text;
        CFont* font;
        float vely;
    } cases[] = {
        {"second kill", 1, 0, "2 - doublekill", &font0, -9.0f},
        {"third kill", 2, 0, "3 - multikill", &font0, -9.0f},
        {"eleventh kill", 10, 0, "11 - unstoppable", &font2, -9.0f},
        {"a victim with 6 kills", 0, 6, "rampage stopped!", &font1, -11.7f},
        {"a victim with 2 kills", 0, 2, "doublekill stopped!", &font0, -11.7f},
    };
    for (const Case& c : cases) {
        cleanupmatch();
        CPlayer* killer = addplayer(200, 300);
        CPlayer* victim = addplayer(150, 300);
        killer->streak = c.killerstreak;
        victim->streak = c.victimstreak;
        abovevictim(killer, victim);
        ASSERT_TRUE(killer->stomp(victim)) << c.what;
        std::vector<CEyecandyText*> t = texts();
        ASSERT_EQ(t.size(), 1u) << c.what;
        EXPECT_STREQ(t[0]->text, c.text) << c.what;
        EXPECT_EQ(t[0]->font, c.font) << c.what;
        EXPECT_FLOAT_EQ(t[0]->vely, c.vely) << c.what;
        EXPECT_EQ(killer->streak, c.killerstreak + 1) << "a kill never resets the killer's streak";
        EXPECT_EQ(victim->streak, 0) << "respawn clears the victim's streak";
    }
}

TEST_F(ContactTest, OneStompPlaysAllItsSoundsAndStacksItsTexts) {
    CPlayer* killer = addplayer(200, 300);
    CPlayer* victim = addplayer(150, 300);
    killer->streak = 1;
    killer->inair = true;
    killer->airstreak = 1;
    victim->streak = 6;
    abovevictim(killer, victim);
    ASSERT_TRUE(killer->stomp(victim));
    EXPECT_EQ(played, (std::vector<FSOUND_SAMPLE*>{sfx_mip, sfx_excellent, killstreaks[0].sound,
                                                   sfx_perfect}));
    std::vector<CEyecandyText*> t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_STREQ(t[0]->text, "EXCELLENT");
    EXPECT_STREQ(t[1]->text, "2 - doublekill");
    EXPECT_STREQ(t[2]->text, "rampage stopped!");
    // All three rise from the middle of the victim's bottom edge: 150 + 14 and 300 + 25.
    for (CEyecandyText* text : t) {
        // The respawn may have moved the victim by now, so the place is computed from the values
        // it had at the stomp. The texts share one starting height and separate by speed alone:
        // -13.5, -9.0 and -11.7 in this order.
        EXPECT_FLOAT_EQ(text->y, 325.0f) << text->text;
        EXPECT_FLOAT_EQ(text->x, 164.0f - text->font->width(text->text) / 2) << text->text;
    }

    // Without sound nothing reaches the player.
    played.clear();
    soundon = false;
    victim->y = 300, victim->oldy = 300;
    abovevictim(killer, victim);
    ASSERT_TRUE(killer->stomp(victim));
    EXPECT_TRUE(played.empty());
}

TEST_F(ContactTest, VictimTakenOutByTheModeStillHasItsStreakStopped) {
    CModeLives lives;
    currentmode = &lives;
    CPlayer* killer = addplayer(200, 300);
    CPlayer* victim = addplayer(150, 300);
    lives.init();
    victim->score->score = 1; // its last life
    victim->streak = 6;
    abovevictim(killer, victim);
    EXPECT_TRUE(killer->stomp(victim));
    // The victim is deleted inside stomp, so its pointer must not be used from here on. The
    // "stopped" text needs the victim's streak, which stomp therefore has to read before the mode
    // takes the player out.
    ASSERT_EQ(players.count, 1);
    EXPECT_EQ(players.list[0], killer);
    std::vector<CEyecandyText*> t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_STREQ(t[0]->text, "rampage stopped!");
    EXPECT_EQ(effects<CEyecandyCorpse>(), 0) << "no respawn of a deleted victim";
    EXPECT_EQ(effects<CEyecandyFlyingCorpse>(), 1);
    EXPECT_EQ(std::count(played.begin(), played.end(), sfx_perfect), 1);
}

// The entry is streak - 2, held to the range 0 to 8: 3 gives 1, 9 gives 7, 10 gives 8, and 11
// stays at 8. At INT_MIN, subtracting before the clamp would overflow a signed integer, so the
// lower limit must be applied to the streak first.
TEST_F(ContactTest, StreakEntryIsClampedIntoTheTable) {
    struct Case {
        int32_t streak;
        int entry;
    } cases[] = {
        {INT_MIN, 0}, {-5, 0}, {0, 0}, {2, 0}, {3, 1}, {9, 7}, {10, 8}, {11, 8}, {INT_MAX, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(killstreakentry(c.streak), c.entry) << c.streak;
}

TEST_F(ContactTest, TouchingPlayersArePushedApart) {
    struct Case {
        const char* what;
        // Each player takes the other's speed times 1.5: 4 against -4 leaves -6 and 6, and 2
        // against 0 leaves 0 and 3. A result that would drive them together again becomes 0, as
        // for -1 and 1. A single mover is put 30 columns from the other; if both move, they end 31
        // apart around their middle, 110 - 15.5 and 110 + 15.5.
        float lx, lvel, rx, rvel;
        float newlx, newlvel, newrx, newrvel;
    } cases[] = {
        {"both standing: the right one moves beside the left", 100, 0, 110, 0, 100, 0, 130, 0},
        {"running into each other at full speed", 100, 4.0f, 120, -4.0f, 94.5f, -6.0f, 125.5f,
         6.0f},
        {"only the left one moves: it is put beside the right", 100, 2.0f, 120, 0, 90, 0, 120,
         3.0f},
        {"only the right one moves: the right one is put beside", 100, 0, 120, -2.0f, 100, -3.0f,
         130, 0},
        {"both moving away from each other just stop", 100, -1.0f, 120, 1.0f, 94.5f, 0, 125.5f, 0},
    };
    // Whichever comes first in the list, the one further left is l.
    for (bool leftfirst : {true, false})
        for (const Case& c : cases) {
            cleanupmatch();
            // Equal heights keep a stomp out of it: the feet at 325 are below the other's head at
            // 300, so collideplayers goes on to the push.
            CPlayer* l = addplayer(c.lx, 300);
            CPlayer* r = addplayer(c.rx, 300);
            l->velx = c.lvel, r->velx = c.rvel;
            if (leftfirst)
                collideplayers(l, r);
            else
                collideplayers(r, l);
            EXPECT_FLOAT_EQ(l->x, c.newlx) << c.what;
            EXPECT_FLOAT_EQ(l->velx, c.newlvel) << c.what;
            EXPECT_FLOAT_EQ(r->x, c.newrx) << c.what;
            EXPECT_FLOAT_EQ(r->velx, c.newrvel) << c.what;
        }
}

TEST_F(ContactTest, PlayersAtTheSameXAreLeftAlone) {
    CPlayer* a = addplayer(200, 300);
    CPlayer* b = addplayer(200, 305);
    a->velx = 3.0f, b->velx = -2.0f;
    // With equal x neither player is the left one, so there is no side to push to, and they keep
    // overlapping until their own speeds part them. An exchange of speeds would have left -3.0 and
    // 4.5.
    collideplayers(a, b);
    EXPECT_FLOAT_EQ(a->x, 200.0f);
    EXPECT_FLOAT_EQ(b->x, 200.0f);
    EXPECT_FLOAT_EQ(a->velx, 3.0f);
    EXPECT_FLOAT_EQ(b->velx, -2.0f);
}
