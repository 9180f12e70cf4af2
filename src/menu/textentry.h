#pragma once
// Lines that take text typed in place, and the character a key press types.

#include "core/playername.h"
#include "menu/menuitem.h"

#include <SDL.h>

// The character a key press types: its translation when the video layer gives one,
// else the key's own character (shift and ';' make ':', shift and a letter a capital);
// 0 for none.
unsigned typedchar(const SDL_keysym& key);

// A text setting of the settings table (the player's name), typed in place: Return, or
// a letter or digit typed on the line, starts the typing (the letter begins a new
// text); characters a name may hold go in up to PLAYERNAME_SIZE, Backspace takes the
// last away, Return keeps what was typed (unless nothing is left of it) and ESC puts
// the text back as it was. The setting changes only at that Return.
class CMenuItemText : public CMenuItem {
  public:
    explicit CMenuItemText(int id) : id(id) {}
    ~CMenuItemText() override;
    bool activate() override;
    bool takekey(SDLKey key) override;
    bool taketyped(const SDL_keysym& key) override;
    int draw(int x, int y) override;

    int id;                               // the row of the settings table
    bool typing = false;                  // the line is taking text
    char typed[PLAYERNAME_SIZE + 1] = ""; // what was typed so far

  private:
    void begin(const char* text);
    void stop();
};
