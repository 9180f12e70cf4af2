// Pausing a match: nothing moves, the picture says so, and the way out still works.

#include "core/settings.h"
#include "effects/cloud.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "level/map.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "match/pause.h"
#include "modes/chickenmode.h"
#include "modes/timemode.h"
#include "player/player.h"
#include "support/matchfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs whole frames through matchframe, with key presses and focus changes put on SDL's event
// queue beforehand. The two modes are members, so currentmode may point at them only while the
// fixture lives.
class PauseTest : public testing::Test {
  protected:
    void SetUp() override {
        testvideo();
        loadfixturefonts();
        memset(keys, 0, sizeof keys);
        // A zeroed array takes the place of the keyboard state, so no key counts as held.
        keystates = keys;
        for (int32_t& t : map.tiles)
            t = 96;
        numplayers = 4;
        numcpus = 4; // computer players move in every frame that runs
        mousecontrol = true;
        gamestate = GS_GAME;
        // Events left over from an earlier test are dropped, or the first frame could pause or end
        // the match because of them.
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        // No level picture is loaded, so a frame does not cover what an earlier test drew.
        SDL_FillRect(screen, nullptr, 0);
    }
    // The match is cleaned up while currentmode still points at a live mode; the pointer is
    // cleared afterwards because the modes die with the fixture. The pause flag is global and
    // would otherwise carry over into the next test.
    void TearDown() override {
        cleanupmatch();
        currentmode = nullptr;
        paused = false;
    }
    Uint8 keys[SDLK_LAST];
    CModeTime timemode;
    CModeChicken chickenmode;
};

// SDL_Event is a union whose members all begin with the type, so filling in the key does no harm
// for SDL_QUIT, which carries nothing else. SDL_PushEvent copies the event, so a local one is
// enough.
void push(Uint8 type, SDLKey key = SDLK_UNKNOWN) {
    SDL_Event e = {};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// A gain of 0 reports a loss. The state is a bit mask, so one event can tell of several kinds of
// focus at once.
void pushfocus(Uint8 gain, Uint8 state) {
    SDL_Event e = {};
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = gain;
    e.active.state = state;
    SDL_PushEvent(&e);
}

// Everything a frame can move: players, scores, the bounce, every effect, the mode's
// clocks and the frame rates.
std::vector<double> matchstate() {
    // Everything is flattened into one list of numbers so that a single comparison covers it all.
    // A player who leaves shortens the list, which also counts as a difference.
    std::vector<double> s;
    for (int i = 0; i < players.count; i++) {
        const CPlayer* p = players.list[i];
        s.insert(s.end(), {p->x, p->y, p->velx, p->vely, (double)p->inputdir, (double)p->inair,
                           (double)p->jumplatch, (double)p->spriteindex, (double)p->animtimer,
                           (double)p->oldy, (double)p->streak, (double)p->cpujump});
    }
    for (const CScore& sc : scores)
        s.push_back(sc.score);
    s.insert(s.end(), {(double)yoffset, bounceheight, bouncespeed, (double)bouncing,
                       (double)gameover, realfps, flipfps});
    // The count is stored as well because an effect of a class that is not cast to below shows up
    // only here.
    s.push_back(eyecandy.count);
    for (int i = 0; i < eyecandy.count; i++) {
        CEyecandy* e = eyecandy.list[i];
        if (auto* c = dynamic_cast<CEyecandyCloud*>(e)) s.insert(s.end(), {c->x, c->y});
        if (auto* c = dynamic_cast<CEyecandyCorpse*>(e))
            s.insert(s.end(), {c->x, c->y, c->vely, (double)c->timer});
        if (auto* c = dynamic_cast<CEyecandyFlyingCorpse*>(e))
            s.insert(s.end(), {c->x, c->y, c->vely});
        if (auto* c = dynamic_cast<CEyecandyText*>(e)) s.insert(s.end(), {c->x, c->y, c->vely});
    }
    if (auto* t = dynamic_cast<CModeTime*>(currentmode))
        s.insert(s.end(), {(double)t->timeleft, (double)t->framesleft});
    // Records whether there is a chicken and a winner, not which player it is.
    if (auto* c = dynamic_cast<CModeChicken*>(currentmode))
        s.insert(s.end(), {(double)(c->chicken != nullptr), (double)(c->winner != nullptr)});
    return s;
}

TEST_F(PauseTest, ThreeHundredPausedFramesMoveNothing) {
    CMode* modes[] = {&timemode, &chickenmode};
    for (CMode* mode : modes) {
        currentmode = mode;
        setupmatch();
        SCOPED_TRACE(dynamic_cast<CModeTime*>(mode) ? "time mode" : "chicken mode");
        for (int f = 0; f < 40; f++)
            ASSERT_TRUE(matchframe(SDL_GetTicks()));
        startbounce(); // a bounce under way must stand still too
        ASSERT_TRUE(matchframe(SDL_GetTicks()));
        push(SDL_KEYDOWN, SDLK_p);
        ASSERT_TRUE(matchframe(SDL_GetTicks()));
        ASSERT_TRUE(paused);
        // Taken after the frame that read the key, so the comparison covers the 300 frames that
        // follow and not that one.
        const std::vector<double> before = matchstate();
        for (int f = 0; f < 300; f++)
            ASSERT_TRUE(matchframe(SDL_GetTicks()));
        EXPECT_TRUE(paused);
        // The doubles must match exactly: a paused frame may not even recompute the frame rates,
        // which are in the list too.
        EXPECT_EQ(matchstate(), before);
        // The same key resumes, and the state then moves again at once.
        push(SDL_KEYDOWN, SDLK_p);
        ASSERT_TRUE(matchframe(SDL_GetTicks()));
        EXPECT_FALSE(paused);
        EXPECT_NE(matchstate(), before);
        cleanupmatch();
    }
}

TEST_F(PauseTest, WhatPausesAndWhatDoesNot) {
    currentmode = &timemode;
    struct Row {
        const char* what;
        Uint8 gain, state; // an SDL_ACTIVEEVENT
        bool pauses;
    } rows[] = {
        {"losing the input focus", 0, SDL_APPINPUTFOCUS, true},
        {"being minimised", 0, SDL_APPACTIVE, true},
        {"losing both at once", 0, SDL_APPINPUTFOCUS | SDL_APPACTIVE, true},
        {"the pointer leaving the window", 0, SDL_APPMOUSEFOCUS, false},
        {"gaining the focus", 1, SDL_APPINPUTFOCUS, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The first three rows end with the match paused, so the fourth can pass only if the flag
        // is cleared between two matches.
        setupmatch();
        pushfocus(row.gain, row.state);
        ASSERT_TRUE(matchframe(SDL_GetTicks()));
        EXPECT_EQ(paused, row.pauses);
        cleanupmatch();
    }
    setupmatch();
    EXPECT_FALSE(paused) << "a new match starts unpaused";
}

TEST_F(PauseTest, EscapeAndCloseStillWorkWhilePaused) {
    currentmode = &timemode;
    struct Row {
        const char* what;
        Uint8 type;
        SDLKey key;
        int state;
    } rows[] = {
        {"ESC returns to the menu", SDL_KEYDOWN, SDLK_ESCAPE, GS_MENU},
        {"closing the window ends the game", SDL_QUIT, SDLK_UNKNOWN, GS_QUIT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setupmatch();
        // The row before has left gamestate at the menu, so it is set back for the new match.
        gamestate = GS_GAME;
        pushfocus(0, SDL_APPINPUTFOCUS);
        ASSERT_TRUE(matchframe(SDL_GetTicks()));
        ASSERT_TRUE(paused);
        push(row.type, row.key);
        // A false return means the match is over. The frame has then already removed the players,
        // which is why this loop has no cleanupmatch of its own.
        EXPECT_FALSE(matchframe(SDL_GetTicks()));
        EXPECT_EQ(gamestate, row.state);
        EXPECT_EQ(players.count, 0);
    }
}

TEST_F(PauseTest, PausedFrameShowsTheWordInFontTwoOverTheFrozenPicture) {
    currentmode = &timemode;
    setupmatch();
    ASSERT_TRUE(matchframe(SDL_GetTicks()));
    // With no blue on the whole screen before the pause, blue found afterwards can only come from
    // the word.
    EXPECT_FALSE(screenhas(0, 0, 639, 479, 'b')) << "font2 (blue) shows before the pause";
    push(SDL_KEYDOWN, SDLK_p);
    ASSERT_TRUE(matchframe(SDL_GetTicks()));
    // "paused" in the fixture font2: six blocks of 2 pixels and gaps, 11 rows high.
    EXPECT_TRUE(screenhas(310, 235, 330, 245, 'b'));
    EXPECT_FALSE(screenhas(0, 0, 300, 479, 'b')) << "the word is centred";
    EXPECT_FALSE(screenhas(340, 0, 639, 479, 'b')) << "the word is centred";
    // The time mode's clock (font0, green) from the last frame is still there.
    EXPECT_TRUE(screenhas(500, 0, 639, 8, 'g'));
}

} // namespace
