#pragma once
// The key page: a line of the options ring opens it, and each keyboard slot's line
// there rebinds the slot's keys.

#include "core/keybindings.h"
#include "menu/menuitem.h"

extern CMenuItem* keysmenu; // first item of the key page ("back"), while the menu runs

// Opens the key page.
class CMenuItemKeys : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

// The key page's way back to the options ring, also by ESC.
class CMenuItemKeysBack : public CMenuItem {
  public:
    bool activate() override;
    bool takekey(SDLKey key) override;
    int draw(int x, int y) override;
};

// One keyboard slot's three keys: LEFT and RIGHT choose the control, Return waits for
// the new key, ESC cancels the wait. A key another control uses is refused.
class CMenuItemSlotKeys : public CMenuItem {
  public:
    explicit CMenuItemSlotKeys(int slot) : slot(slot) {}
    bool left() override;
    bool right() override;
    bool activate() override;
    bool takekey(SDLKey key) override;
    int draw(int x, int y) override;

    int slot;                 // 0..3
    int action = ACTION_LEFT; // the control the next Return rebinds
    bool waiting = false;     // the next key press becomes the binding
};

// The short answer of the key page to the last key it refused, or "".
extern char keypagemessage[64];
