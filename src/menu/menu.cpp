#include "menu/menu.h"

#include "menu/extraitems.h"
#include "menu/onlineitems.h"

#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/showframe.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "match/onlinematch.h"
#include "platform/fsound.h"
#include "platform/quitsignal.h"
#include "player/gamepad.h"
#include "shell/settings.h"
#include "shell/settingsfile.h"

CMenuItem* mainmenu = nullptr;     // set by CMenuRings, cleared when the menu ends
CMenuItem* optionsmenu = nullptr;  // set by CMenuRings, cleared when the menu ends
CMenuItem* currentmenu = nullptr;  // changed by setmenu
CMenuItem* selecteditem = nullptr; // changed by setmenu and the UP and DOWN keys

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

// Closes the items into a ring in the given order: next runs down, prev runs up.
static void linkring(CMenuItem* const* items, int count) {
    for (int i = 0; i < count; i++) {
        items[i]->next = items[(i + 1) % count];
        items[(i + 1) % count]->prev = items[i];
    }
}

CMenuRings::CMenuRings(CMapList& levels)
    : mapline(levels), soundline("sound", &soundon), fpsline("show fps", &showfps),
      mouseline("mousecontrol", &mousecontrol) {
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
    FSOUND_Reopen(); // a device that failed or stopped gets another chance
    playsound(sfx_prepare);
    return true;
}

bool quitgame() {
    gamestate = GS_QUIT;
    return true;
}

void appendtoring(CMenuItem* first, CMenuItem* const* items, int count) {
    CMenuItem* last = first->prev;
    for (int i = 0; i < count; i++) {
        last->next = items[i];
        items[i]->prev = last;
        last = items[i];
    }
    last->next = first;
    first->prev = last;
}

void setmenu(CMenuItem* item) {
    currentmenu = item;
    selecteditem = item;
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
        } else if (event.type == SDL_VIDEOEXPOSE || event.type == SDL_ACTIVEEVENT) {
            forceflip(); // the window may have lost what it showed
        }
    }
    return false;
}

void drawmenu() {
    spr_levelbg.draw(0, 0);
    int logowidth = spr_logo.surface ? spr_logo.surface->w : 0;
    spr_logo.draw(SCREEN_WIDTH / 2 - logowidth / 2, MENU_LOGOTOP);

    int y = MENU_TOP;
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

void runmenu() {
    CMenuRings rings(maplist);
    CMenuExtras extras(rings);
    CMenuOnline onlinelines(rings);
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
        }
        if (!onlinetermsheld()) savesettingsifchanged();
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
