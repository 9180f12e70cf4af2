#include "menu/settingitem.h"

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/showframe.h"
#include "gfx/video.h"
#include "menu/menuring.h"
#include "platform/fsound.h"

#include <cstdio>

void settinglinetext(int id, char* out, size_t size) {
    const CSetting& row = settingtable[id];
    const int value = settingvalue(id);
    if (const char* word = settingword(id, value))
        snprintf(out, size, "%s %s%s", row.label, word, row.unit);
    else
        snprintf(out, size, "%s %d%s", row.label, value, row.unit);
}

void soundlinetext(int id, char* out, size_t size) {
    // While no device plays, the line says so, whatever the setting.
    if (FSOUND_NoDevice())
        snprintf(out, size, "%s: off (no device)", settingtable[id].label);
    else
        settinglinetext(id, out, size);
}

bool CMenuItemSetting::left() {
    stepsetting(id, -1);
    return false;
}

bool CMenuItemSetting::right() {
    stepsetting(id, 1);
    return false;
}

bool CMenuItemSetting::activate() {
    // Return flips an on/off setting; a number stays, since Return has no direction.
    if (settingtable[id].type == SETTING_ONOFF) stepsetting(id, 1);
    return false;
}

int CMenuItemSetting::draw(int x, int y) {
    char line[128];
    text(id, line, sizeof line);
    font2.draw(x, y, line);
    return y + font2.height();
}

// Switches the window mode. When the requested mode cannot be had the video layer
// reopens the previous one, and the setting follows what the screen really is.
bool CMenuItemFullscreen::activate() {
    setsetting(SET_FULLSCREEN, !fullscreen);
    setvideomode(SCREEN_WIDTH, SCREEN_HEIGHT, fullscreen);
    if (!screen) return quitgame(); // neither mode opened: nothing left to draw on
    forceflip();                    // a reopened window shows nothing until the next flip
    setsetting(SET_FULLSCREEN, (screen->flags & SDL_FULLSCREEN) != 0);
    return false;
}

int CMenuItemFullscreen::draw(int x, int y) {
    char line[64];
    settinglinetext(SET_FULLSCREEN, line, sizeof line);
    font2.draw(x, y, line);
    return y + font2.height();
}
