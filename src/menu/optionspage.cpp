/*
 * Links the later options lines into the given ring and builds the key page's own ring, which
 * keysmenu points to while the object lives.
 */
#include "menu/optionspage.h"

#include "gfx/font.h"
#include "menu/menuring.h"

bool CMenuItemBack::activate() {
    setmenu(mainmenu);
    return false;
}

int CMenuItemBack::draw(int x, int y) {
    font2.draw(x, y, "back");
    return y + 2 * font2.height();
}

CMenuOptionsPage::CMenuOptionsPage(CMenuItem* optionsring)
    : slotlines{CMenuItemSlotKeys(0), CMenuItemSlotKeys(1), CMenuItemSlotKeys(2),
                CMenuItemSlotKeys(3)} {
    CMenuItem* const options[] = {&volumeline, &musicline,    &markersline,
                                  &keysline,   &computerline, &nameline};
    appendtoring(optionsring, options, sizeof options / sizeof options[0]);
    CMenuItem* const keys[] = {&keysbackline, &slotlines[0], &slotlines[1], &slotlines[2],
                               &slotlines[3]};
    // The back line becomes a ring of one first; keys + 1 then appends only the four slot lines to
    // it.
    keysbackline.prev = keysbackline.next = &keysbackline;
    appendtoring(&keysbackline, keys + 1, 4);
    keysmenu = &keysbackline;
    keypagemessage[0] = '\0';
}

CMenuOptionsPage::~CMenuOptionsPage() {
    keysmenu = nullptr;
}
