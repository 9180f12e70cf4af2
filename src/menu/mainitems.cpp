#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "level/map.h"
#include "level/maplist.h"
#include "menu/menu.h"
#include "modes/mode.h"

#include <cstring>

// Length of the "maps/" prefix every level file name carries.
static const size_t MAPNAME_PREFIX = 5;

// The player icons sit this far above the text of the players line (pixels).
static const int SLOTICON_RAISE = 5;
// Distance between neighbouring slot icons (pixels).
static const int SLOTICON_SPACING = 32;
// Column of the first slot icon, counted from the start of the players text (pixels).
static const int SLOTICON_LEFT = 110;

const char* maplevelname(const char* filename) {
    if (!filename) return "";
    if (strnlen(filename, MAPNAME_PREFIX) < MAPNAME_PREFIX) return filename;
    return filename + MAPNAME_PREFIX;
}

bool CMenuItemStart::activate() {
    return startmatch();
}

int CMenuItemStart::draw(int x, int y) {
    font2.draw(x, y, "start");
    return y + 2 * font2.height();
}

// The player scale runs 2, 3, 4 players, then 4 with 1 to 4 computers, without wrapping.
bool CMenuItemPlayers::left() {
    if (numplayers == PLAYER_SLOTS && numcpus > 0)
        stepsetting(SET_COMPUTERS, -1);
    else
        stepsetting(SET_PLAYERS, -1);
    return false;
}

bool CMenuItemPlayers::right() {
    if (numplayers == PLAYER_SLOTS)
        stepsetting(SET_COMPUTERS, 1);
    else
        stepsetting(SET_PLAYERS, 1);
    return false;
}

bool CMenuItemPlayers::activate() {
    return startmatch();
}

int CMenuItemPlayers::draw(int x, int y) {
    font2.draw(x, y, "players");
    for (int slot = 1; slot <= PLAYER_SLOTS; slot++) {
        int iconx = x + SLOTICON_LEFT + SLOTICON_SPACING * (slot - 1);
        if (slot <= numplayers)
            spr_player[POSE_COUNT * (slot - 1) + POSE_STANDING_R].draw(iconx, y - SLOTICON_RAISE);
        else
            spr_emptyslot.draw(iconx, y - SLOTICON_RAISE);
    }
    // The computer drives the highest-numbered slots, so its icons cover the last ones.
    int cpux = x + SLOTICON_LEFT + SLOTICON_SPACING * PLAYER_SLOTS - SLOTICON_SPACING * numcpus;
    for (int i = 0; i < numcpus; i++)
        spr_cpuslot.draw(cpux + SLOTICON_SPACING * i, y - SLOTICON_RAISE);
    return y + font2.height();
}

CMenuItemMap::CMenuItemMap(CMapList& levels) : levels(levels) {}

// Loads and pre-draws the selected level at once, so the next frame shows it.
void CMenuItemMap::loadcurrent() {
    map.loadmap(levels.current->filename);
    map.predraw(spr_background, spr_levelbg);
}

bool CMenuItemMap::left() {
    levels.current = levels.current->prev;
    loadcurrent();
    return false;
}

bool CMenuItemMap::right() {
    levels.current = levels.current->next;
    loadcurrent();
    return false;
}

bool CMenuItemMap::activate() {
    return startmatch();
}

int CMenuItemMap::draw(int x, int y) {
    font2.drawf(x, y, "map %s", maplevelname(levels.current->filename));
    return y + font2.height();
}

// The modes form a ring: past the last comes the first again.
bool CMenuItemMode::left() {
    setsetting(SET_MODE, (currentmodeindex + NUM_GAMEMODES - 1) % NUM_GAMEMODES);
    return false;
}

bool CMenuItemMode::right() {
    setsetting(SET_MODE, (currentmodeindex + 1) % NUM_GAMEMODES);
    return false;
}

bool CMenuItemMode::activate() {
    currentmode->cyclelimit();
    return false;
}

int CMenuItemMode::draw(int x, int y) {
    char buffer[MODE_TEXTSIZE];
    buffer[0] = '\0';
    font2.drawf(x, y, "mode: %s", currentmode->menutext(buffer));
    return y + font2.height();
}

bool CMenuItemOptions::activate() {
    setmenu(optionsmenu);
    return false;
}

int CMenuItemOptions::draw(int x, int y) {
    font2.draw(x, y, "options");
    return y + 2 * font2.height();
}

bool CMenuItemExit::activate() {
    return quitgame();
}

int CMenuItemExit::draw(int x, int y) {
    font2.draw(x, y, "exit");
    return y;
}
