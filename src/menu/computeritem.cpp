/*
 * Flips the shared smartcpu flag on either direction or activation, as two choices need no order.
 */
#include "menu/computeritem.h"

#include "gfx/font.h"
#include "player/smartsteer.h"

bool CMenuItemComputer::left() {
    smartcpu = !smartcpu;
    return false;
}

bool CMenuItemComputer::right() {
    smartcpu = !smartcpu;
    return false;
}

bool CMenuItemComputer::activate() {
    smartcpu = !smartcpu;
    return false;
}

// Returns the y just below the text.
int CMenuItemComputer::draw(int x, int y) {
    font2.drawf(x, y, "computer: %s", smartcpu ? "smart" : "classic");
    return y + font2.height();
}
