#pragma once
// The options page: the ring behind the main ring's "options" line. Its first lines
// (back, fullscreen, sound, show fps, mousecontrol) belong to the menu's rings; the
// volume, music, markers, keys, computer and name lines follow them, and the online line ends it.

#include "core/keybindings.h"
#include "core/settings.h"
#include "menu/keyspage.h"
#include "menu/menuitem.h"
#include "menu/settingitem.h"
#include "menu/textentry.h"

// The later lines of the options ring of one menu visit, and the key page's ring; the
// end of the visit clears keysmenu.
class CMenuOptionsPage {
  public:
    explicit CMenuOptionsPage(CMenuItem* optionsring); // its lines join the ring at optionsring
    ~CMenuOptionsPage();
    CMenuOptionsPage(const CMenuOptionsPage&) = delete;
    CMenuOptionsPage& operator=(const CMenuOptionsPage&) = delete;

    CMenuItemSetting volumeline{SET_VOLUME};
    CMenuItemSetting musicline{SET_MUSIC};
    CMenuItemSetting markersline{SET_MARKERS};
    CMenuItemKeys keysline;
    CMenuItemSetting computerline{SET_COMPUTER};
    CMenuItemText nameline{SET_NAME};

    CMenuItemKeysBack keysbackline;
    CMenuItemSlotKeys slotlines[KEYBIND_SLOTS];
};
