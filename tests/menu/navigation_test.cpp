// Moving through the rings, leaving the menu, and the event queue.

#include "core/settings.h"
#include "level/maplist.h"
#include "menu/menu.h"
#include "menufixture.h"

namespace {

class MenuNavigation : public MenuTest {
  protected:
    // As a fixture member the list outlives the CMenuRings that each test builds on it as a local.
    CMapList levels{"/nonexistent-bopfray-maps", "maps/"};
};

// Presses DOWN count times from the top of the ring on show.
void down(int count) {
    // A failed ASSERT returns from this helper only; the calling test goes on with the cursor
    // short of its goal.
    for (int i = 0; i < count; i++)
        ASSERT_FALSE(menukey(SDLK_DOWN));
}

// The main ring has six lines, so five DOWNs from start reach exit; the options ring has five, so
// four DOWNs from back reach mousecontrol. One more press in the same direction must wrap round.
TEST_F(MenuNavigation, RingsCloseAtBothEnds) {
    CMenuRings rings(levels);
    struct Row {
        const char* shows;
        bool options; // on the options ring
        int downs;    // DOWN presses before the key
        SDLKey key;
        CMenuItem* expected;
    } rows[] = {
        {"UP on start selects exit", false, 0, SDLK_UP, &rings.exitline},
        {"DOWN on exit selects start", false, 5, SDLK_DOWN, &rings.startline},
        {"DOWN on start selects players", false, 0, SDLK_DOWN, &rings.playersline},
        {"UP on back selects mousecontrol", true, 0, SDLK_UP, &rings.mouseline},
        {"DOWN on mousecontrol selects back", true, 4, SDLK_DOWN, &rings.backline},
        {"an unused key leaves the cursor", false, 2, SDLK_a, &rings.mapline},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        // Puts the cursor back on the first line of the ring, so that no row depends on where the
        // one before it stopped.
        setmenu(row.options ? optionsmenu : mainmenu);
        down(row.downs);
        EXPECT_FALSE(menukey(row.key));
        EXPECT_EQ(selecteditem, row.expected);
        EXPECT_EQ(currentmenu, row.options ? optionsmenu : mainmenu);
        EXPECT_EQ(gamestate, GS_MENU);
    }
}

// The inner scope destroys the first rings while the test still runs, which shows that their
// destruction resets the four global pointers. The second set must then start on its own start
// line, although the first was left on the options ring.
TEST_F(MenuNavigation, EveryVisitStartsOnStartAndEndsClean) {
    {
        CMenuRings rings(levels);
        EXPECT_EQ(mainmenu, &rings.startline);
        EXPECT_EQ(optionsmenu, &rings.backline);
        EXPECT_EQ(currentmenu, mainmenu);
        EXPECT_EQ(selecteditem, mainmenu);
        // Four DOWNs pass players, map and one more line and stop on options; a fifth would reach
        // exit.
        down(4);
        menukey(SDLK_RETURN); // options
        EXPECT_EQ(currentmenu, optionsmenu);
    }
    EXPECT_EQ(mainmenu, nullptr);
    EXPECT_EQ(optionsmenu, nullptr);
    EXPECT_EQ(currentmenu, nullptr);
    EXPECT_EQ(selecteditem, nullptr);
    CMenuRings again(levels);
    EXPECT_EQ(selecteditem, &again.startline);
}

// These keys swap the ring on show, so menukey must return false and gamestate must stay GS_MENU;
// a true result is kept for keys that end the menu.
TEST_F(MenuNavigation, PageChangesKeepTheMenuRunning) {
    CMenuRings rings(levels);
    struct Row {
        const char* shows;
        bool options;
        int downs;
        SDLKey key;
        CMenuItem* ring; // ring on show afterwards, cursor on its first line
    } rows[] = {
        {"Return on options shows the options ring", false, 4, SDLK_RETURN, &rings.backline},
        {"Return on back shows the main ring", true, 0, SDLK_RETURN, &rings.startline},
        {"ESC on the options ring shows the main ring", true, 3, SDLK_ESCAPE, &rings.startline},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        setmenu(row.options ? optionsmenu : mainmenu);
        // The ESC row moves three lines down first, to show that ESC works away from the back line
        // and that the cursor returns to the top of the main ring.
        down(row.downs);
        EXPECT_FALSE(menukey(row.key));
        EXPECT_EQ(currentmenu, row.ring);
        EXPECT_EQ(selecteditem, row.ring);
        EXPECT_EQ(gamestate, GS_MENU);
    }
}

TEST_F(MenuNavigation, LeavingTheMenu) {
    struct Row {
        const char* shows;
        int downs;
        SDLKey key;
        bool soundon;
        int state;
        int prepares; // plays of the prepare sound
    } rows[] = {
        {"Return on start starts a match", 0, SDLK_RETURN, true, GS_GAME, 1},
        {"Return on players starts a match", 1, SDLK_RETURN, true, GS_GAME, 1},
        {"Return on map starts a match", 2, SDLK_RETURN, true, GS_GAME, 1},
        {"with sound off the start is silent", 0, SDLK_RETURN, false, GS_GAME, 0},
        {"with sound off players starts silently", 1, SDLK_RETURN, false, GS_GAME, 0},
        {"Return on exit quits", 5, SDLK_RETURN, true, GS_QUIT, 0},
        {"ESC on the main ring quits", 3, SDLK_ESCAPE, true, GS_QUIT, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        // The row before left gamestate at GS_GAME or GS_QUIT, so it has to be reset, or a key
        // that changes nothing could pass.
        gamestate = GS_MENU;
        soundon = row.soundon;
        soundcount = 0;
        // Fresh rings put the cursor on start again, from where downs is counted.
        CMenuRings rings(levels);
        down(row.downs);
        EXPECT_TRUE(menukey(row.key));
        EXPECT_EQ(gamestate, row.state);
        EXPECT_EQ(soundcount, row.prepares);
        // This count is not reset between rows, so one stray sound fails its own row and those
        // after it.
        EXPECT_EQ(othersoundcount, 0);
    }
}

// Return on players ends the menu in the middle of the queue. menuevents must stop there and leave
// the last DOWN queued; had it gone on, the cursor would have moved to map and the queue would be
// empty.
TEST_F(MenuNavigation, EventsStopAtTheKeyThatEndsTheMenu) {
    CMenuRings rings(levels);
    flushevents();
    // A released key does nothing: a held key acts once.
    pushkey(SDL_KEYDOWN, SDLK_DOWN);
    pushkey(SDL_KEYUP, SDLK_DOWN);
    pushkey(SDL_KEYDOWN, SDLK_RETURN); // on players: a match starts
    pushkey(SDL_KEYDOWN, SDLK_DOWN);
    EXPECT_TRUE(menuevents());
    EXPECT_EQ(gamestate, GS_GAME);
    EXPECT_EQ(selecteditem, &rings.playersline);
    SDL_Event left;
    ASSERT_EQ(SDL_PollEvent(&left), 1);
    EXPECT_EQ(left.type, SDL_KEYDOWN);
    EXPECT_EQ(left.key.keysym.sym, SDLK_DOWN);
    // Exactly one event may be left, so a second poll finds nothing.
    EXPECT_EQ(SDL_PollEvent(&left), 0);
}

TEST_F(MenuNavigation, ClosingTheWindowQuits) {
    CMenuRings rings(levels);
    flushevents();
    pushquit();
    pushkey(SDL_KEYDOWN, SDLK_DOWN);
    EXPECT_TRUE(menuevents());
    EXPECT_EQ(gamestate, GS_QUIT);
    // The DOWN behind the close event was not acted on, so the cursor is still on start.
    EXPECT_EQ(selecteditem, &rings.startline);
    // Takes out that DOWN, which would otherwise reach whatever polls the queue next.
    flushevents();
}

TEST_F(MenuNavigation, AnEmptyQueueKeepsTheMenu) {
    CMenuRings rings(levels);
    flushevents();
    pushkey(SDL_KEYDOWN, SDLK_UP);
    pushkey(SDL_KEYDOWN, SDLK_UP);
    EXPECT_FALSE(menuevents());
    // The first UP wraps from start to exit, the second goes on to options.
    EXPECT_EQ(selecteditem, &rings.optionsline);
    EXPECT_EQ(gamestate, GS_MENU);
}

// The menu redraws only after events, so it must learn of every one taken, even of
// one that changes nothing.
TEST_F(MenuNavigation, TellsWhetherAnyEventWasTaken) {
    CMenuRings rings(levels);
    flushevents();
    // Starts at true so that the false expected from an empty queue proves that menuevents writes
    // the flag itself. The second call then starts from false and must set it to true.
    bool handled = true;
    EXPECT_FALSE(menuevents(&handled));
    EXPECT_FALSE(handled) << "an empty queue";
    pushkey(SDL_KEYUP, SDLK_DOWN);
    EXPECT_FALSE(menuevents(&handled));
    EXPECT_TRUE(handled) << "a released key";
    EXPECT_EQ(selecteditem, &rings.startline);
}

} // namespace
