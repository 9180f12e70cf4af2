#include "menu/menuring.h"

#include "core/settings.h"

CMenuItem* mainmenu = nullptr;     // set by CMenuRings, cleared when the menu ends
CMenuItem* optionsmenu = nullptr;  // set by CMenuRings, cleared when the menu ends
CMenuItem* currentmenu = nullptr;  // changed by setmenu
CMenuItem* selecteditem = nullptr; // changed by setmenu and the UP and DOWN keys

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

bool quitgame() {
    gamestate = GS_QUIT;
    return true;
}
