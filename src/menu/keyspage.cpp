#include "menu/keyspage.h"

#include "gfx/font.h"
#include "gfx/video.h"
#include "menu/menuring.h"

#include <cstdio>

CMenuItem* keysmenu = nullptr; // set by CMenuOptionsPage, cleared when the menu ends
char keypagemessage[64] = "";  // written by the slot lines, cleared on every change of page

// Room between the key names of a slot line (pixels).
static const int KEYS_GAP = 14;
// Column of the key page's answer line (pixels), under the lines of the page.
static const int MENU_MESSAGE_X = 230;

bool CMenuItemKeys::activate() {
    keypagemessage[0] = '\0';
    setmenu(keysmenu);
    return false;
}

int CMenuItemKeys::draw(int x, int y) {
    font2.draw(x, y, "keys");
    return y + font2.height();
}

static void backtooptions() {
    keypagemessage[0] = '\0';
    setmenu(optionsmenu);
}

bool CMenuItemKeysBack::activate() {
    backtooptions();
    return false;
}

bool CMenuItemKeysBack::takekey(SDLKey key) {
    if (key != SDLK_ESCAPE) return false;
    backtooptions();
    return true;
}

int CMenuItemKeysBack::draw(int x, int y) {
    font2.draw(x, y, "back");
    return y + 2 * font2.height();
}

bool CMenuItemSlotKeys::left() {
    action = (action + ACTION_COUNT - 1) % ACTION_COUNT;
    return false;
}

bool CMenuItemSlotKeys::right() {
    action = (action + 1) % ACTION_COUNT;
    return false;
}

bool CMenuItemSlotKeys::activate() {
    keypagemessage[0] = '\0';
    waiting = true;
    return false;
}

bool CMenuItemSlotKeys::takekey(SDLKey key) {
    if (!waiting) {
        if (key != SDLK_ESCAPE) return false;
        backtooptions();
        return true;
    }
    waiting = false;
    keypagemessage[0] = '\0';
    if (key == SDLK_ESCAPE) return true;
    int otherslot = 0, otheraction = 0;
    if (keyreserved(key)) {
        snprintf(keypagemessage, sizeof keypagemessage, "%s is taken by the game",
                 SDL_GetKeyName(key));
    } else if (keyinuse(key, slot, action, &otherslot, &otheraction)) {
        snprintf(keypagemessage, sizeof keypagemessage, "%s already: slot %d %s",
                 SDL_GetKeyName(key), otherslot + 1, ACTION_NAMES[otheraction]);
    } else {
        keybindings[slot][action] = key;
    }
    return true;
}

int CMenuItemSlotKeys::draw(int x, int y) {
    if (waiting) {
        font2.drawf(x, y, "%d %s: press a key", slot + 1, ACTION_NAMES[action]);
    } else {
        // The slot number, then its three keys; the chosen one in brackets on the cursor line.
        char number[12];
        snprintf(number, sizeof number, "%d", slot + 1);
        font2.draw(x, y, number);
        int pen = x + font2.width(number) + KEYS_GAP;
        for (int a = 0; a < ACTION_COUNT; a++) {
            char name[40];
            const char* key = SDL_GetKeyName(static_cast<SDLKey>(keybindings[slot][a]));
            if (selecteditem == this && a == action)
                snprintf(name, sizeof name, "[%s]", key);
            else
                snprintf(name, sizeof name, "%s", key);
            font2.draw(pen, y, name);
            pen += font2.width(name) + KEYS_GAP;
        }
    }
    if (keypagemessage[0] && selecteditem == this)
        font2.draw(MENU_MESSAGE_X, SCREEN_HEIGHT - 2 * font2.height(), keypagemessage);
    return y + font2.height();
}
