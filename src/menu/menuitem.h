#pragma once
// The lines of the menu. Each item is one line of a ring; the keys act on the item
// under the cursor, and a true result from a key ends the menu.

#include <SDL.h>

class CMapList;

class CMenuItem {
  public:
    virtual ~CMenuItem() {}
    virtual bool left() { return false; }
    virtual bool right() { return false; }
    virtual bool activate() { return false; }
    // Draws the line with its text at column x, top row y (pixels); returns the next line's top
    // row.
    virtual int draw(int x, int y) = 0;
    // A line that answers to keys itself (the key page waiting for a new key) takes the
    // key before the menu acts on it; true when it took it.
    virtual bool takekey(SDLKey /*key*/) { return false; }
    // A line that takes typed text (an address) gets the whole key press first, with its
    // character; true when it took it.
    virtual bool taketyped(const SDL_keysym& /*key*/) { return false; }

    CMenuItem* prev = nullptr; // the line above, selected by UP
    CMenuItem* next = nullptr; // the line below, selected by DOWN and drawn next
};

class CMenuItemStart : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

// How many slots play and how many of them the computer drives.
class CMenuItemPlayers : public CMenuItem {
  public:
    bool left() override;
    bool right() override;
    bool activate() override;
    int draw(int x, int y) override;
};

// The level: steps through the ring of level files, loading each at once.
class CMenuItemMap : public CMenuItem {
  public:
    explicit CMenuItemMap(CMapList& levels);
    bool left() override;
    bool right() override;
    bool activate() override;
    int draw(int x, int y) override;

  private:
    void loadcurrent();
    CMapList& levels; // the ring the line steps through; the game's maplist
};

class CMenuItemMode : public CMenuItem {
  public:
    bool left() override;
    bool right() override;
    bool activate() override;
    int draw(int x, int y) override;
};

class CMenuItemOptions : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

class CMenuItemExit : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

class CMenuItemBack : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

class CMenuItemFullscreen : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

// An on/off setting; every key on the line flips it.
class CMenuItemToggle : public CMenuItem {
  public:
    CMenuItemToggle(const char* label, bool* value) : label(label), value(value) {}
    bool left() override;
    bool right() override;
    bool activate() override;
    int draw(int x, int y) override;

    const char* label; // names the setting on the line
    bool* value;       // the setting shown and flipped
};

// The sound line: while no device plays it says so, whatever the setting.
class CMenuItemSound : public CMenuItemToggle {
  public:
    using CMenuItemToggle::CMenuItemToggle;
    int draw(int x, int y) override;
};

// The level's name on the map line: the file name without its "maps/" prefix, or the
// whole text when it is shorter than the prefix.
const char* maplevelname(const char* filename);
