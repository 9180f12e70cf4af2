// The lines that change settings: players, mode and the options.

#include "core/settings.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "menu/menu.h"
#include "menufixture.h"
#include "modes/mode.h"

#include <string>

namespace {

class MenuSettings : public MenuTest {
  protected:
    CMapList levels{"/nonexistent-bopfray-maps", "maps/"};
};

// Returns void because a failed ASSERT leaves the function with a plain return. That ends only
// this loop; the calling test carries on with the selection wherever it stopped.
void press(SDLKey key, int count) {
    for (int i = 0; i < count; i++)
        ASSERT_FALSE(menukey(key));
}

// The text is copied into the returned string before the local buffer goes away, so callers may
// keep the result.
std::string modetext() {
    char buffer[MODE_TEXTSIZE] = "";
    return currentmode->menutext(buffer);
}

TEST_F(MenuSettings, PlayerScaleHasSevenStepsWithoutWrap) {
    CMenuRings rings(levels);
    press(SDLK_DOWN, 1);
    struct Step {
        SDLKey key;
        // The seven steps are 2+0, 3+0, 4+0, 4+1, 4+2, 4+3 and 4+4: cpus are above 0 only while
        // players is 4. The seventh RIGHT stays at 4+4 and the last LEFT stays at 2+0.
        int players, cpus; // after the key
    } steps[] = {
        {SDLK_LEFT, 2, 0},  {SDLK_RIGHT, 3, 0}, {SDLK_RIGHT, 4, 0}, {SDLK_RIGHT, 4, 1},
        {SDLK_RIGHT, 4, 2}, {SDLK_RIGHT, 4, 3}, {SDLK_RIGHT, 4, 4}, {SDLK_RIGHT, 4, 4},
        {SDLK_LEFT, 4, 3},  {SDLK_LEFT, 4, 2},  {SDLK_LEFT, 4, 1},  {SDLK_LEFT, 4, 0},
        {SDLK_LEFT, 3, 0},  {SDLK_LEFT, 2, 0},  {SDLK_LEFT, 2, 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        EXPECT_FALSE(menukey(s.key));
        EXPECT_EQ(numplayers, s.players);
        EXPECT_EQ(numcpus, s.cpus);
    }
    EXPECT_EQ(gamestate, GS_MENU);
}

TEST_F(MenuSettings, ModeLineStepsModesAndReturnCyclesTheLimit) {
    CMenuRings rings(levels);
    press(SDLK_DOWN, 3);
    ASSERT_EQ(selecteditem, &rings.modeline);

    // This key moves the frag limit from 20 to 40, which is why the rows below expect 40 when the
    // ring comes back round to frag.
    EXPECT_FALSE(menukey(SDLK_RETURN));
    EXPECT_EQ(currentmode, gamemodes[0]) << "Return changes the limit, not the mode";
    EXPECT_EQ(currentmodeindex, 0);
    EXPECT_EQ(modetext(), "fraglimit 40");

    struct Row {
        SDLKey key;
        // Five modes form a ring: LEFT from 0 gives 4 and RIGHT from 4 gives 0.
        int index;        // currentmodeindex afterwards
        const char* text; // the mode's menu text
    } rows[] = {
        {SDLK_LEFT, 4, "no limit"}, // from frag to no limit
        {SDLK_LEFT, 3, "GetTheChicken 4000"},
        {SDLK_RIGHT, 4, "no limit"},
        {SDLK_RIGHT, 0, "fraglimit 40"}, // from no limit to frag, limit kept
        {SDLK_RIGHT, 1, "timelimit 30 seconds"},
        {SDLK_RIGHT, 2, "Bopfray Classic 10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_FALSE(menukey(row.key));
        EXPECT_EQ(currentmodeindex, row.index);
        EXPECT_EQ(currentmode, gamemodes[row.index]);
        EXPECT_EQ(modetext(), row.text);
    }
    EXPECT_EQ(gamestate, GS_MENU);
}

TEST_F(MenuSettings, TogglesFlipOnEveryKey) {
    CMenuRings rings(levels);
    struct Row {
        const char* shows;
        int downs; // from back
        bool* value;
    } rows[] = {
        {"sound", 2, &soundon},
        {"show fps", 3, &showfps},
        {"mousecontrol", 4, &mousecontrol},
    };
    const SDLKey keys[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN};
    for (const Row& row : rows) {
        for (SDLKey key : keys) {
            SCOPED_TRACE(std::string(row.shows) + " key " + std::to_string(key));
            // The menu is set anew for each key because downs counts from the back line, while the
            // previous pass left the selection on the toggle.
            setmenu(optionsmenu);
            press(SDLK_DOWN, row.downs);
            bool before = *row.value;
            // Kept in the same order as rows, since others[i] is compared with rows[i] below.
            // Flips are not undone between keys, so the snapshot is taken again before each one.
            bool others[3] = {soundon, showfps, mousecontrol};
            EXPECT_FALSE(menukey(key));
            EXPECT_EQ(*row.value, !before);
            for (int i = 0; i < 3; i++) {
                bool* v = rows[i].value;
                if (v != row.value) {
                    EXPECT_EQ(*v, others[i]);
                }
            }
            EXPECT_EQ(currentmenu, optionsmenu);
        }
    }
}

TEST_F(MenuSettings, FullscreenSwitchesOnlyOnReturnAndTellsTheTruth) {
    CMenuRings rings(levels);
    setmenu(optionsmenu);
    press(SDLK_DOWN, 1);
    ASSERT_EQ(selecteditem, &rings.fullscreenline);
    SDL_Surface* before = screen;
    EXPECT_FALSE(menukey(SDLK_LEFT));
    EXPECT_FALSE(menukey(SDLK_RIGHT));
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(screen, before) << "LEFT and RIGHT must not reopen the video mode";

    // Two RETURNs ask for a switch and then for the way back. A refused switch passes as well:
    // what counts is that fullscreen agrees with the flag on the surface SDL really gave.
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(menukey(SDLK_RETURN));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(fullscreen, (screen->flags & SDL_FULLSCREEN) != 0);
        EXPECT_EQ(screen->w, SCREEN_WIDTH);
        EXPECT_EQ(screen->h, SCREEN_HEIGHT);
    }
    // Leave the windowed screen for the tests that follow.
    if (fullscreen) menukey(SDLK_RETURN);
    EXPECT_FALSE(fullscreen);
}

} // namespace
