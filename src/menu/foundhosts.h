#pragma once
// The online page's list of hosts found on the local network: the search runs while
// the page is on show and this machine neither hosts nor has joined, and each host
// that answers gets a line below the join line, gone again when it stops answering.

#include "menu/menuitem.h"
#include "net/hostfinder.h"

#include <cstdint>

// One host found: its name, the machines joined and its level; Return joins it.
class CMenuItemFoundHost : public CMenuItem {
  public:
    bool activate() override;
    bool takekey(SDLKey key) override;
    int draw(int x, int y) override;

    CFoundHost host;     // what the line shows and joins
    bool linked = false; // the line is in the page's ring now
};

class CFoundHosts {
  public:
    explicit CFoundHosts(CMenuItem* after); // the list's lines follow this one
    ~CFoundHosts();
    CFoundHosts(const CFoundHosts&) = delete;
    CFoundHosts& operator=(const CFoundHosts&) = delete;

    // One menu frame at nowms: searches while wanted says so, else ends the search and
    // takes the lines away. True when the page's lines changed. A line under the cursor
    // that goes keeps the cursor on the line the list follows.
    bool frame(bool wanted, uint32_t nowms);

    CHostFinder finder;
    CMenuItemFoundHost lines[FINDER_HOSTS];

  private:
    void relink(); // the lines in the ring made to match the finder's hosts
    CMenuItem* after;
    uint32_t searches = 0; // searches begun, mixed into each one's token
    bool failed = false;   // the last search could not begin
    uint32_t failedat = 0; // when, milliseconds
};
