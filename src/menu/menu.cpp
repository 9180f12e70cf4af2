#include "menu/menu.h"

#include "menu/menuring.h"

#include "menu/onlineitems.h"
#include "menu/optionspage.h"

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/showframe.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "online/onlinematch.h"
#include "online/onlinesettings.h"
#include "platform/fsound.h"
#include "platform/music.h"
#include "platform/quitsignal.h"
#include "player/gamepad.h"
#include "shell/settingsfile.h"

#include <algorithm>

// A menu frame lasts at least this long (milliseconds).
static const Uint32 MENU_FRAMETIME = 16;
// Top row of the first line of a ring (pixels).
static const int MENU_TOP = 200;
// Column of the cursor and of every line not under it (pixels).
static const int MENU_LEFT = 230;
// Column of the line under the cursor, indented past the cursor (pixels).
static const int MENU_SELECTEDLEFT = 255;
// Top row of the logo (pixels).
static const int MENU_LOGOTOP = 30;
// What the menu plays while music is on.
static const char* const MENU_TRACK = "music/menu.ogg";

// Closes the items into a ring in the given order: next runs down, prev runs up.
static void linkring(CMenuItem* const* items, int count) {
    for (int i = 0; i < count; i++) {
        items[i]->next = items[(i + 1) % count];
        items[(i + 1) % count]->prev = items[i];
    }
}

CMenuRings::CMenuRings(CMapList& levels) : mapline(levels) {
    CMenuItem* const main[] = {&startline, &playersline, &mapline,
                               &modeline,  &optionsline, &exitline};
    CMenuItem* const opts[] = {&backline, &fullscreenline, &soundline, &fpsline, &mouseline};
    linkring(main, sizeof(main) / sizeof(main[0]));
    linkring(opts, sizeof(opts) / sizeof(opts[0]));
    mainmenu = &startline;
    optionsmenu = &backline;
    setmenu(mainmenu);
}

CMenuRings::~CMenuRings() {
    mainmenu = nullptr;
    optionsmenu = nullptr;
    currentmenu = nullptr;
    selecteditem = nullptr;
}

bool startmatch() {
    if (onlinejoined()) return false; // the host starts the match of a joined machine
    gamestate = GS_GAME;
    setmusictrack(nullptr); // the match has its own; nothing streams while the device reopens
    // A device that failed or stopped gets another chance; a reopened mixer starts at
    // full loudness and is told the setting again.
    FSOUND_Reopen();
    FSOUND_SetVolumePercent(volume);
    playsound(sfx_prepare);
    return true;
}

bool menukey(SDLKey key) {
    if (selecteditem->takekey(key)) return false;
    switch (key) {
    case SDLK_RETURN:
        return selecteditem->activate();
    case SDLK_ESCAPE:
        if (currentmenu == optionsmenu) {
            setmenu(mainmenu);
            return false;
        }
        return quitgame();
    case SDLK_UP:
        selecteditem = selecteditem->prev;
        return false;
    case SDLK_DOWN:
        selecteditem = selecteditem->next;
        return false;
    case SDLK_RIGHT:
        return selecteditem->right();
    case SDLK_LEFT:
        return selecteditem->left();
    default:
        return false;
    }
}

bool menuevents(bool* handled) {
    if (handled) *handled = false;
    if (quitsignal) return quitgame();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (handled) *handled = true;
        if (event.type == SDL_KEYDOWN) {
            if (selecteditem->taketyped(event.key.keysym)) continue;
            if (menukey(event.key.keysym.sym)) return true;
        } else if (event.type == SDL_QUIT) {
            return quitgame();
        } else if (SDLKey padkey = gamepadmenukey(event)) {
            if (menukey(padkey)) return true;
        } else if (padmenuback(event)) {
            // Back leaves the option pages as ESC does; on the main ring, where ESC
            // ends the game, a slip of the thumb does nothing.
            if (currentmenu != mainmenu && menukey(SDLK_ESCAPE)) return true;
        } else if (event.type == SDL_VIDEOEXPOSE || event.type == SDL_ACTIVEEVENT) {
            forceflip(); // the window may have lost what it showed
        }
    }
    return false;
}

// How far the ring on show is drawn above its usual top: a ring too tall for the screen
// (the options ring) moves up just far enough for the line under the cursor to show
// whole, but never so far that the cursor line's top leaves the ring's usual top; 0 for
// every ring that fits. The lines are measured by drawing them far above
// the screen, where text is not drawn at all; the main ring, the one with pictures on
// its lines, always fits.
static int ringshift() {
    if (currentmenu == mainmenu) return 0;
    const int far = -20 * SCREEN_HEIGHT; // pixels
    int y = far, top = far, bottom = far;
    CMenuItem* item = currentmenu;
    do {
        const int next = item->draw(item == selecteditem ? MENU_SELECTEDLEFT : MENU_LEFT, y);
        if (item == selecteditem) {
            top = y;
            bottom = std::max(next, y + font2.height());
        }
        y = next;
        item = item->next;
    } while (item != currentmenu);
    // Never past the cursor line's own top: a line taller than the screen shows its start.
    return std::max(0, std::min(MENU_TOP + (bottom - far) - SCREEN_HEIGHT, top - far));
}

void drawmenu() {
    spr_levelbg.draw(0, 0);
    int logowidth = spr_logo.surface ? spr_logo.surface->w : 0;
    spr_logo.draw(SCREEN_WIDTH / 2 - logowidth / 2, MENU_LOGOTOP);

    int y = MENU_TOP - ringshift();
    CMenuItem* item = currentmenu;
    do {
        if (item == selecteditem) {
            font2.draw(MENU_LEFT, y, ">");
            y = item->draw(MENU_SELECTEDLEFT, y);
        } else {
            y = item->draw(MENU_LEFT, y);
        }
        item = item->next;
    } while (item != currentmenu);
    drawonlinestatus();
}

// The menu's track while the menu runs, silence when it ends.
struct CMenuMusic {
    CMenuMusic() {
        lowermusic(false); // a match left while paused left it lowered
        allowmusic(soundon && musicon);
        setmusictrack(MENU_TRACK);
    }
    ~CMenuMusic() { setmusictrack(nullptr); }
};

void runmenu() {
    CMenuMusic music;
    CMenuRings rings(maplist);
    CMenuOptionsPage optionspage(&rings.backline);
    CMenuOnline onlinelines(&rings.backline);
    forceflip(); // the window still shows the loading screen or the match
    for (;;) {
        Uint32 framestart = SDL_GetTicks();
        bool handled = false;
        bool done = menuevents(&handled);
        // A session changes what the menu shows without any event: it is drawn every
        // frame, and flipped when it changed. The host's terms are the joiner's only
        // for the match: they are never remembered.
        if (!done && online) {
            handled = true;
            if (onlinemenuframe()) return;
            followonline();
        }
        if (!done && onlinepageframe()) handled = true;
        if (!onlinetermsheld()) savesettingsifchanged();
        allowmusic(soundon && musicon); // the sound and music lines switch it at once
        if (done) return;
        // Only events change the menu: without any, the picture shown is still right.
        // An event that changes nothing (a key let go) draws the same picture, which
        // is not sent again.
        if (handled || flipdue()) {
            drawmenu();
            flipifchanged(screen);
        }
        // Unsigned: a frame that took longer than its time must not wrap into a long wait.
        Uint32 elapsed = SDL_GetTicks() - framestart;
        SDL_Delay(elapsed < MENU_FRAMETIME ? MENU_FRAMETIME - elapsed : 0);
    }
}
