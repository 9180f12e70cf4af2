#pragma once
// Online play in the menu: an "online" line at the end of the options ring opens a page
// of its own with hosting a game and joining one by its address, typed on the line.
// What the session is doing shows on a status line at the foot of every page but the
// options ring, whose lines reach down there. The online page lists the machines of the
// session; a joiner, once welcomed, waits on a screen of its own that lists them with the
// host's choice of level, mode and limit, until the host starts or it leaves.

#include "menu/foundhosts.h"
#include "menu/menuitem.h"
#include "net/hostport.h"

extern CMenuItem* onlinemenu;  // first item of the online page ("back"), while the menu runs
extern CMenuItem* waitingmenu; // the waiting screen's one line, while the menu runs

// Opens the online page.
class CMenuItemOnline : public CMenuItem {
  public:
    bool activate() override;
    int draw(int x, int y) override;
};

// The online page's way back to the options ring, also by ESC.
class CMenuItemOnlineBack : public CMenuItem {
  public:
    bool activate() override;
    bool takekey(SDLKey key) override;
    int draw(int x, int y) override;
};

// "host online game" while there is no session; "stop hosting" while this machine hosts.
class CMenuItemHost : public CMenuItem {
  public:
    bool activate() override;
    bool takekey(SDLKey key) override;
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

// The waiting screen's line: Return or ESC leaves the online game for the main ring.
class CMenuItemWaiting : public CMenuItem {
  public:
    bool activate() override;
    bool takekey(SDLKey key) override;
    int draw(int x, int y) override;
};

// The online line of one menu visit, added to the end of the options ring, the online
// page's ring and the waiting screen's; the end of the visit clears onlinemenu and
// waitingmenu.
class CMenuOnline {
  public:
    explicit CMenuOnline(CMenuItem* optionsring); // its lines join the ring at optionsring
    ~CMenuOnline();
    CMenuOnline(const CMenuOnline&) = delete;
    CMenuOnline& operator=(const CMenuOnline&) = delete;

    CMenuItemOnline onlineline;

    CMenuItemOnlineBack backline;
    CMenuItemHost hostline;
    CMenuItemJoin joinline;
    CFoundHosts foundhosts{&joinline}; // the hosts found on the local network, below the join line

    CMenuItemWaiting waitingline;
};

// One menu frame of the online page's search for hosts: it runs while the page is on
// show and this machine neither hosts nor has joined. True when the page changed.
bool onlinepageframe();

// Once a menu frame: shows the waiting screen while this machine is a joiner welcomed
// and waiting, and the main ring again once it is not.
void followonline();

// Draws the status line of online play at the foot of the screen, when there is one,
// and the machines of the session on the online page and the waiting screen.
void drawonlinestatus();
