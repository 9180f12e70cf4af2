// What a menu frame shows: the background, the logo, the lines and the slot icons.

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "menu/menu.h"
#include "menu/menuring.h"
#include "menufixture.h"
#include "modes/mode.h"
#include "platform/fsound.h"
#include "support/testsupport.h"

#include <string>
#include <vector>

namespace {

class MenuDrawing : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        loadfixturefont();
        dir.write("maps/b.map", "");
        levels = new CMapList(dir.file("maps").c_str(), "maps/");
    }
    void TearDown() override {
        delete levels;
        MenuTest::TearDown();
    }
    CTempDir dir;
    CMapList* levels = nullptr; // holds only maps/b.map
};

struct Line {
    const char* text;
    int x;     // pixels
    int lines; // top row is 200 + lines * line height
};

TEST_F(MenuDrawing, FrameShowsTheRingWithTheCursorLineIndented) {
    setsolid(spr_levelbg, SCREEN_WIDTH, SCREEN_HEIGHT, 64, 64, 64);
    setsolid(spr_logo, 101, 20, 224, 32, 96); // odd width: 320 - 50 = 270
    CMenuRings rings(*levels);
    struct Case {
        const char* shows;
        bool options;
        int downs;
        Line lines[8];
    } cases[] = {
        {"main ring, cursor on start",
         false,
         0,
         {{">", 230, 0},
          {"start", 255, 0},
          {"players", 230, 2},
          {"map b.map", 230, 3},
          {"mode: fraglimit 20", 230, 4},
          {"options", 230, 5},
          {"exit", 230, 7}}},
        {"main ring, cursor on exit",
         false,
         5,
         {{"start", 230, 0},
          {"players", 230, 2},
          {"map b.map", 230, 3},
          {"mode: fraglimit 20", 230, 4},
          {"options", 230, 5},
          {">", 230, 7},
          {"exit", 255, 7}}},
        {"options ring, cursor on sound",
         true,
         2,
         {{"back", 230, 0},
          {"fullscreen off", 230, 2},
          {">", 230, 3},
          {"sound on", 255, 3},
          {"show fps off", 230, 4},
          {"mousecontrol on", 230, 5}}},
    };
    int h = font2.height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        setmenu(c.options ? optionsmenu : mainmenu);
        for (int i = 0; i < c.downs; i++)
            menukey(SDLK_DOWN);
        SDL_FillRect(screen, nullptr, 0);
        drawmenu();
        std::vector<Uint32> shown = snapshot();

        SDL_FillRect(screen, nullptr, 0);
        spr_levelbg.draw(0, 0);
        spr_logo.draw(270, 30);
        for (const Line& l : c.lines)
            if (l.text) font2.draw(l.x, 200 + l.lines * h, l.text);
        EXPECT_TRUE(shown == snapshot());
    }
}

// A line of a given height (pixels) for a ring of any length.
class CTallLine : public CMenuItem {
  public:
    CTallLine(const char* text, int height) : text(text), height(height) {}
    int draw(int x, int y) override {
        font2.draw(x, y, text);
        return y + height;
    }
    const char* text;
    int height;
};

// A ring taller than the screen moves up just far enough for the cursor's line to end at
// the screen's foot; a ring that fits, or a cursor high up, draws as it always did.
TEST_F(MenuDrawing, ATallRingScrollsJustEnoughToShowTheCursorLine) {
    setsolid(spr_levelbg, SCREEN_WIDTH, SCREEN_HEIGHT, 64, 64, 64);
    setsolid(spr_logo, 101, 20, 224, 32, 96);
    const int LINE = 26; // the shipped menu font's rows; the fixture font is smaller
    // Like the options ring: a first line of two rows, then ten of one; the last one's
    // top sits at 200 + 52 + 9 * 26 = 486, below the screen.
    const char* const texts[] = {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "la"};
    std::vector<CTallLine> lines;
    for (int i = 0; i < 11; i++)
        lines.emplace_back(texts[i], i == 0 ? 2 * LINE : LINE);
    std::vector<CMenuItem*> ring;
    for (CTallLine& l : lines)
        ring.push_back(&l);
    for (size_t i = 0; i < ring.size(); i++) {
        ring[i]->next = ring[(i + 1) % ring.size()];
        ring[(i + 1) % ring.size()]->prev = ring[i];
    }
    ASSERT_LT(font2.height(), LINE) << "the cases below take the slack as less than a line";
    struct Case {
        const char* shows;
        int cursor, shift; // the line under the cursor; how far the ring moves up (pixels)
    } cases[] = {
        {"the cursor on the first line: nothing moves", 0, 0},
        {"the cursor on the line ending at 460: on the screen", 8, 0},
        {"the cursor on the line ending at 486: up by 6", 9, 6},
        {"the cursor on the last line, ending at 512: up by 32", 10, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        currentmenu = ring[0];
        selecteditem = ring[c.cursor];
        SDL_FillRect(screen, nullptr, 0);
        drawmenu();
        std::vector<Uint32> shown = snapshot();

        SDL_FillRect(screen, nullptr, 0);
        spr_levelbg.draw(0, 0);
        spr_logo.draw(270, 30);
        int y = 200 - c.shift;
        for (size_t i = 0; i < lines.size(); i++) {
            if (static_cast<int>(i) == c.cursor) font2.draw(230, y, ">");
            font2.draw(static_cast<int>(i) == c.cursor ? 255 : 230, y, lines[i].text);
            y += lines[i].height;
        }
        EXPECT_TRUE(shown == snapshot());
    }
    // A cursor line taller than the screen: the ring moves up only until it starts there.
    CTallLine small("s", LINE), huge("h", 2 * SCREEN_HEIGHT);
    small.next = small.prev = &huge;
    huge.next = huge.prev = &small;
    currentmenu = &small;
    selecteditem = &huge;
    SDL_FillRect(screen, nullptr, 0);
    drawmenu();
    std::vector<Uint32> shown = snapshot();
    SDL_FillRect(screen, nullptr, 0);
    spr_levelbg.draw(0, 0);
    spr_logo.draw(270, 30);
    font2.draw(230, 200 - LINE, "s");
    font2.draw(230, 200, ">");
    font2.draw(255, 200, "h");
    EXPECT_TRUE(shown == snapshot());
    currentmenu = selecteditem = nullptr;
}

// Without a sound device the sound line says so, whatever the setting; once a device
// opens it shows the setting again.
TEST_F(MenuDrawing, TheSoundLineSaysWhenNoDevicePlays) {
    setsolid(spr_levelbg, SCREEN_WIDTH, SCREEN_HEIGHT, 64, 64, 64);
    setsolid(spr_logo, 101, 20, 224, 32, 96);
    CMenuRings rings(*levels);
    setmenu(optionsmenu);
    auto shows = [](const char* soundline) {
        SDL_FillRect(screen, nullptr, 0);
        drawmenu();
        std::vector<Uint32> shown = snapshot();
        const Line lines[] = {
            {">", 230, 0},       {"back", 255, 0},         {"fullscreen off", 230, 2},
            {soundline, 230, 3}, {"show fps off", 230, 4}, {"mousecontrol on", 230, 5}};
        SDL_FillRect(screen, nullptr, 0);
        spr_levelbg.draw(0, 0);
        spr_logo.draw(270, 30);
        for (const Line& l : lines)
            font2.draw(l.x, 200 + l.lines * font2.height(), l.text);
        return shown == snapshot();
    };
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    capturelog([] { EXPECT_EQ(FSOUND_Init(44000, 64, 0), 0); });
    EXPECT_TRUE(shows("sound: off (no device)")) << "sound on, no device";
    soundon = false;
    EXPECT_TRUE(shows("sound: off (no device)")) << "sound off, no device";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    capturelog([] { EXPECT_TRUE(FSOUND_Reopen()); });
    EXPECT_TRUE(shows("sound off")) << "sound off, a device";
    soundon = true;
    EXPECT_TRUE(shows("sound on")) << "sound on, a device";
    FSOUND_Close();
}

// The no-limit mode has no limit to change: Return on its line leaves the menu's picture as
// it was, and the other modes keep their limits.
TEST_F(MenuDrawing, ReturnOnTheNoLimitLineChangesNothing) {
    setsolid(spr_levelbg, SCREEN_WIDTH, SCREEN_HEIGHT, 64, 64, 64);
    setsolid(spr_logo, 101, 20, 224, 32, 96);
    CMenuRings rings(*levels);
    setmenu(mainmenu);
    for (int i = 0; i < 3; i++)
        menukey(SDLK_DOWN);
    menukey(SDLK_LEFT); // from the frag mode to no limit
    auto frame = [] {
        SDL_FillRect(screen, nullptr, 0);
        drawmenu();
        return snapshot();
    };
    const std::vector<Uint32> shown = frame();

    const Line lines[] = {{"start", 230, 0}, {"players", 230, 2},        {"map b.map", 230, 3},
                          {">", 230, 4},     {"mode: no limit", 255, 4}, {"options", 230, 5},
                          {"exit", 230, 7}};
    SDL_FillRect(screen, nullptr, 0);
    spr_levelbg.draw(0, 0);
    spr_logo.draw(270, 30);
    for (const Line& l : lines)
        font2.draw(l.x, 200 + l.lines * font2.height(), l.text);
    EXPECT_TRUE(shown == snapshot()) << "the cursor on \"mode: no limit\"";

    for (int i = 1; i <= 3; i++) {
        EXPECT_FALSE(menukey(SDLK_RETURN));
        EXPECT_TRUE(frame() == shown) << "after Return " << i;
    }
    EXPECT_EQ(gamestate, GS_MENU);
    const char* const firstlimits[] = {"fraglimit 20", "timelimit 30 seconds", "Bopfray Classic 10",
                                       "GetTheChicken 4000"};
    for (int m = 0; m < 4; m++) {
        char buffer[MODE_TEXTSIZE] = "";
        EXPECT_STREQ(gamemodes[m]->menutext(buffer), firstlimits[m]);
    }
}

// Icon colours of the players line.
enum { ICON_EMPTY, ICON_CPU, ICON_P1, ICON_P2, ICON_P3, ICON_P4 };
const Uint8 ICONCOLOURS[6][3] = {{64, 64, 64}, {224, 0, 0},   {0, 224, 0},
                                 {0, 0, 224},  {224, 224, 0}, {0, 224, 224}};

TEST_F(MenuDrawing, PlayersLineShowsSlotsAndComputers) {
    CMenuRings rings(*levels);
    const Uint8(*c)[3] = ICONCOLOURS;
    setsolid(spr_emptyslot, 20, 20, c[ICON_EMPTY][0], c[ICON_EMPTY][1], c[ICON_EMPTY][2]);
    setsolid(spr_cpuslot, 20, 20, c[ICON_CPU][0], c[ICON_CPU][1], c[ICON_CPU][2]);
    for (int s = 0; s < 4; s++) {
        const Uint8* p = c[ICON_P1 + s];
        setsolid(spr_player[POSE_COUNT * s + POSE_STANDING_R], 20, 20, p[0], p[1], p[2]);
        // must not show
        setsolid(spr_player[POSE_COUNT * s + POSE_STANDING_L], 20, 20, 255, 255, 255);
    }
    struct Row {
        const char* shows;
        int players, cpus;
        int icons[4]; // by slot
    } rows[] = {
        {"two players", 2, 0, {ICON_P1, ICON_P2, ICON_EMPTY, ICON_EMPTY}},
        {"three players and an empty slot", 3, 0, {ICON_P1, ICON_P2, ICON_P3, ICON_EMPTY}},
        {"four players", 4, 0, {ICON_P1, ICON_P2, ICON_P3, ICON_P4}},
        {"computers drive slots 3 and 4", 4, 2, {ICON_P1, ICON_P2, ICON_CPU, ICON_CPU}},
        {"computers drive every slot", 4, 4, {ICON_CPU, ICON_CPU, ICON_CPU, ICON_CPU}},
    };
    const int x = 255, y = 300;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        numplayers = row.players;
        numcpus = row.cpus;
        SDL_FillRect(screen, nullptr, 0);
        rings.playersline.draw(x, y);
        for (int slot = 0; slot < 4; slot++) {
            SCOPED_TRACE(slot + 1);
            int left = x + 110 + 32 * slot, top = y - 5;
            const Uint8* want = ICONCOLOURS[row.icons[slot]];
            const Uint8 black[3] = {0, 0, 0};
            EXPECT_TRUE(hascolour(screen, left, top, want));
            EXPECT_TRUE(hascolour(screen, left + 19, top + 19, want));
            EXPECT_TRUE(hascolour(screen, left + 20, top, black)) << "the gap between icons";
            EXPECT_TRUE(hascolour(screen, left, top - 1, black)) << "above the icon";
        }
    }
}

TEST_F(MenuDrawing, RunMenuLeavesOnTheQueuedKeys) {
    flushevents();
    struct Row {
        const char* shows;
        SDLKey keys[2];
        int state;
    } rows[] = {
        {"Return on start", {SDLK_RETURN, SDLK_UNKNOWN}, GS_GAME},
        {"UP to exit and Return", {SDLK_UP, SDLK_RETURN}, GS_QUIT},
        {"ESC", {SDLK_ESCAPE, SDLK_UNKNOWN}, GS_QUIT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        gamestate = GS_MENU;
        for (SDLKey key : row.keys)
            if (key != SDLK_UNKNOWN) pushkey(SDL_KEYDOWN, key);
        // A window close behind the keys ends a menu that missed them, and must still be
        // queued when the keys ended it.
        pushquit();
        capturelog([] { runmenu(); });
        EXPECT_EQ(gamestate, row.state);
        EXPECT_EQ(selecteditem, nullptr);
        EXPECT_EQ(currentmenu, nullptr);
        SDL_Event rest;
        EXPECT_EQ(SDL_PollEvent(&rest), 1);
        EXPECT_EQ(rest.type, SDL_QUIT);
        flushevents();
    }
}

} // namespace
