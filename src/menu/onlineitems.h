#pragma once
// The online lines of the options ring, after the other extra lines: hosting a game and
// joining one by its address, typed on the line. What the session is doing shows on a
// status line at the foot of every page.

#include "menu/menuitem.h"
#include "shell/hostport.h"

class CMenuRings;

// "host online game" while there is no session; "stop hosting" while this machine hosts.
class CMenuItemHost : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

// "join"; Return opens the address entry on the line: typed characters, Backspace,
// Return connects, ESC cancels. While joined the line leaves the game instead.
class CMenuItemJoin : public CMenuItem {
  public:
    bool activate() override;
    bool takekey(SDLKey key) override;
    bool taketyped(const SDL_keysym& key) override;
    int draw(int x, int y) override;

    bool typing = false;                  // the line is taking the address
    char address[HOSTPORT_HOSTSIZE] = ""; // the address typed so far
};

// The two lines of one menu visit, added to the end of the options ring.
class CMenuOnline {
  public:
    explicit CMenuOnline(CMenuRings& rings);
    CMenuOnline(const CMenuOnline&) = delete;
    CMenuOnline& operator=(const CMenuOnline&) = delete;

    CMenuItemHost hostline;
    CMenuItemJoin joinline;
};

// Draws the status line of online play at the foot of the screen, when there is one.
void drawonlinestatus();
