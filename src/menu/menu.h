#pragma once
// The menu: the main ring and the options ring, driven by the cursor keys, Return and ESC.

#include "menu/menuitem.h"

#include <SDL.h>

class CMapList;

extern CMenuItem* mainmenu;     // first item of the main ring ("start"), while the menu runs
extern CMenuItem* optionsmenu;  // first item of the options ring ("back"), while the menu runs
extern CMenuItem* currentmenu;  // first item of the ring on show; drawing starts here
extern CMenuItem* selecteditem; // the item under the cursor, always in the ring on show

// The eleven items of one menu visit, linked into their two rings. Building it sets
// mainmenu and optionsmenu and shows the main ring; its end clears all four pointers.
class CMenuRings {
  public:
    explicit CMenuRings(CMapList& levels);
    ~CMenuRings();
    CMenuRings(const CMenuRings&) = delete;
    CMenuRings& operator=(const CMenuRings&) = delete;

    // The main ring, in drawing order.
    CMenuItemStart startline;
    CMenuItemPlayers playersline;
    CMenuItemMap mapline;
    CMenuItemMode modeline;
    CMenuItemOptions optionsline;
    CMenuItemExit exitline;

    // The options ring, in drawing order.
    CMenuItemBack backline;
    CMenuItemFullscreen fullscreenline;
    CMenuItemSound soundline;
    CMenuItemToggle fpsline;
    CMenuItemToggle mouseline;
};

// Runs the menu until gamestate is GS_GAME or GS_QUIT.
void runmenu();
// Acts on one pressed key; true when the menu is to end.
bool menukey(SDLKey key);
// Handles every pending event in order; true when the menu is to end, leaving the rest queued.
// When handled is given, it tells whether at least one event was taken.
bool menuevents(bool* handled = nullptr);
// Draws one menu frame onto screen: the level background, the logo and the ring on show.
void drawmenu();

bool startmatch();
bool quitgame();
// Shows the ring beginning with item, with the cursor on its first line.
void setmenu(CMenuItem* item);
// Puts items into the ring that begins with first, after its last line.
void appendtoring(CMenuItem* first, CMenuItem* const* items, int count);
