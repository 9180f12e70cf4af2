#pragma once
// The rings of menu lines and which of them is on show: every page links its lines into
// a ring and shows one with setmenu; the menu's keys move the cursor round it.

#include "menu/menuitem.h"

extern CMenuItem* mainmenu;     // first item of the main ring ("start"), while the menu runs
extern CMenuItem* optionsmenu;  // first item of the options ring ("back"), while the menu runs
extern CMenuItem* currentmenu;  // first item of the ring on show; drawing starts here
extern CMenuItem* selecteditem; // the item under the cursor, always in the ring on show

// Shows the ring beginning with item, with the cursor on its first line.
void setmenu(CMenuItem* item);
// Puts items into the ring that begins with first, after its last line.
void appendtoring(CMenuItem* first, CMenuItem* const* items, int count);
// Ends the menu and the game (gamestate GS_QUIT); true, as a line's activate returns to
// end the menu.
bool quitgame();
