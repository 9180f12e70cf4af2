#pragma once
// The options line that picks how computer players steer: "classic" is the game's own
// steering, "smart" adds jumping walls, going round and breaking stand-offs.

#include "menu/menuitem.h"

class CMenuItemComputer : public CMenuItem {
  public:
    bool left() override;
    bool right() override;
    bool activate() override;
    int draw(int x, int y) override;
};
