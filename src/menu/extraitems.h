#pragma once
// Options beyond the classic ones: the volume, the player markers and the key page.
// They follow the classic lines of the options ring, which stay as they were.

#include "menu/computeritem.h"
#include "menu/menuitem.h"
#include "player/keybindings.h"

class CMenuRings;

extern CMenuItem* keysmenu; // first item of the key page ("back"), while the menu runs

// Loudness in steps of 10 percent with LEFT and RIGHT, 0 to 100.
class CMenuItemVolume : public CMenuItem {
  public:
    bool left() override;
    bool right() override;
    int draw(int x, int y) override;
};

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

// The extra lines of one menu visit, added to the options ring after its classic
// lines, and the key page ring; the end of the visit clears keysmenu.
class CMenuExtras {
  public:
    explicit CMenuExtras(CMenuRings& rings);
    ~CMenuExtras();
    CMenuExtras(const CMenuExtras&) = delete;
    CMenuExtras& operator=(const CMenuExtras&) = delete;

    CMenuItemVolume volumeline;
    CMenuItemToggle markersline;
    CMenuItemKeys keysline;
    CMenuItemComputer computerline;

    CMenuItemKeysBack keysbackline;
    CMenuItemSlotKeys slotlines[KEYBIND_SLOTS];
};
