#pragma once
// Options-page lines that show one setting of the settings table: its label and its
// value, as the table names them.

#include "core/settings.h"
#include "menu/menuitem.h"

#include <cstddef>

// Writes a setting's line ("markers on", "volume 80%", "computer: smart") into out.
void settinglinetext(int id, char* out, size_t size);
// The sound line's text, kept in one place since it may say more than on or off.
void soundlinetext(int id, char* out, size_t size);

// A setting the line changes with every key: an on/off one flips on LEFT, RIGHT and
// Return; a number steps down on LEFT and up on RIGHT, held within its range.
class CMenuItemSetting : public CMenuItem {
  public:
    explicit CMenuItemSetting(int id, void (*text)(int, char*, size_t) = settinglinetext)
        : id(id), text(text) {}
    bool left() override;
    bool right() override;
    bool activate() override;
    int draw(int x, int y) override;

    int id;                           // the row of the settings table shown
    void (*text)(int, char*, size_t); // writes the line's text
};

// Full screen or a window: only Return switches, since it reopens the video mode.
class CMenuItemFullscreen : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};
