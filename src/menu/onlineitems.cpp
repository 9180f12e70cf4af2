#include "menu/onlineitems.h"

#include "core/commandline.h"
#include "gfx/font.h"
#include "gfx/video.h"
#include "menu/menuring.h"
#include "menu/textentry.h"
#include "online/lobbyview.h"
#include "online/onlineloop.h"
#include "online/onlinematch.h"

#include <cstdio>
#include <cstring>

CMenuItem* onlinemenu = nullptr;          // set by CMenuOnline, cleared when the menu ends
CMenuItem* waitingmenu = nullptr;         // set by CMenuOnline, cleared when the menu ends
static CMenuOnline* onlinepage = nullptr; // the page of this menu visit, the same span

// Top row of the machines listed on the online page, below its lines (pixels): four of
// them and the host's choice in the small font end above the status line.
static const int LOBBY_PAGETOP = 308;
// Top row of the machines listed on the waiting screen, below its line (pixels).
static const int LOBBY_WAITINGTOP = 256;
// Column of the machines listed on either (pixels).
static const int LOBBY_LEFT = 60;

// The address entry shows at most this many characters of what was typed.
static const size_t JOIN_SHOWN = 40;

bool CMenuItemOnline::activate() {
    setmenu(onlinemenu);
    return false;
}

int CMenuItemOnline::draw(int x, int y) {
    font2.draw(x, y, "online");
    return y + font2.height();
}

bool CMenuItemOnlineBack::activate() {
    setmenu(optionsmenu);
    return false;
}

// ESC on any line of the online page goes back to the options ring, as on the key page.
static bool escapetooptions(SDLKey key) {
    if (key != SDLK_ESCAPE) return false;
    setmenu(optionsmenu);
    return true;
}

bool CMenuItemOnlineBack::takekey(SDLKey key) {
    return escapetooptions(key);
}

int CMenuItemOnlineBack::draw(int x, int y) {
    font2.draw(x, y, "back");
    return y + 2 * font2.height();
}

bool CMenuItemHost::takekey(SDLKey key) {
    return escapetooptions(key);
}

bool CMenuItemHost::activate() {
    if (onlineactive() && online->hosting())
        endonline();
    else
        hostonline(commandline.hostport);
    return false;
}

int CMenuItemHost::draw(int x, int y) {
    font2.draw(x, y, onlineactive() && online->hosting() ? "stop hosting" : "host online game");
    return y + font2.height();
}

// A character an address can hold: letters, digits and the marks of names, ports and
// IPv6 addresses.
static bool addresschar(unsigned c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == ':' || c == '-' || c == '[' || c == ']' || c == '_' || c == '%';
}

static void stoptyping(CMenuItemJoin& line) {
    line.typing = false;
    SDL_EnableUNICODE(0);
}

bool CMenuItemJoin::activate() {
    if (onlinejoined()) {
        endonline();
        return false;
    }
    if (!typing) {
        typing = true;
        SDL_EnableUNICODE(1);
        return false;
    }
    char host[HOSTPORT_HOSTSIZE];
    uint16_t port = 0;
    if (!parsehostport(address, ONLINE_DEFAULTPORT, host, sizeof host, &port)) return false;
    stoptyping(*this);
    joinonline(host, port);
    return false;
}

bool CMenuItemJoin::takekey(SDLKey key) {
    if (!typing) return escapetooptions(key);
    const size_t length = strlen(address);
    if (key == SDLK_ESCAPE)
        stoptyping(*this);
    else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        activate();
    else if (key == SDLK_BACKSPACE && length > 0)
        address[length - 1] = '\0';
    return true; // nothing else acts while the address is typed
}

bool CMenuItemJoin::taketyped(const SDL_keysym& key) {
    if (!typing) return false;
    const unsigned c = typedchar(key);
    if (key.sym == SDLK_RETURN || key.sym == SDLK_BACKSPACE || key.sym == SDLK_ESCAPE ||
        !addresschar(c))
        return false;
    const size_t length = strlen(address);
    if (length + 1 < sizeof address) {
        address[length] = static_cast<char>(c);
        address[length + 1] = '\0';
    }
    return true;
}

int CMenuItemJoin::draw(int x, int y) {
    if (typing) {
        const size_t length = strlen(address);
        const char* shown = length > JOIN_SHOWN ? address + length - JOIN_SHOWN : address;
        font2.drawf(x, y, "join: %s_", shown);
    } else {
        font2.draw(x, y, onlinejoined() ? "leave the online game" : "join");
    }
    return y + font2.height();
}

bool CMenuItemWaiting::activate() {
    endonline();
    setmenu(mainmenu);
    return false;
}

bool CMenuItemWaiting::takekey(SDLKey key) {
    if (key != SDLK_ESCAPE) return false;
    activate();
    return true;
}

int CMenuItemWaiting::draw(int x, int y) {
    font2.draw(x, y, "leave the online game");
    return y + font2.height();
}

CMenuOnline::CMenuOnline(CMenuItem* optionsring) {
    CMenuItem* const options[] = {&onlineline};
    appendtoring(optionsring, options, 1);
    CMenuItem* const page[] = {&hostline, &joinline};
    backline.prev = backline.next = &backline;
    appendtoring(&backline, page, 2);
    onlinemenu = &backline;
    onlinepage = this;
    waitingline.prev = waitingline.next = &waitingline;
    waitingmenu = &waitingline;
}

CMenuOnline::~CMenuOnline() {
    onlinemenu = nullptr;
    onlinepage = nullptr;
    waitingmenu = nullptr;
}

bool onlinepageframe() {
    if (!onlinepage) return false;
    return onlinepage->foundhosts.frame(currentmenu == onlinemenu && !onlineactive(),
                                        SDL_GetTicks());
}

void followonline() {
    if (!waitingmenu) return;
    const bool waiting = onlinejoined() && online->state() == ONLINE_WAITING;
    if (waiting && currentmenu != waitingmenu) setmenu(waitingmenu);
    if (!waiting && currentmenu == waitingmenu) setmenu(mainmenu);
}

// The machines of the session and the host's choice, below the lines of the online page
// or of the waiting screen, above the status line, whose top row is bottom.
static void drawlobby(int bottom) {
    if (!onlineactive() || online->roster().machines == 0) return;
    if (currentmenu == onlinemenu)
        drawroster(online->roster(), online->me(), font2, font0, LOBBY_LEFT, LOBBY_PAGETOP, bottom);
    else if (currentmenu == waitingmenu)
        drawroster(online->roster(), online->me(), font2, font2, LOBBY_LEFT, LOBBY_WAITINGTOP,
                   bottom);
}

void drawonlinestatus() {
    if (currentmenu == optionsmenu) return; // its lines reach the foot of the screen
    const char* line = onlinestatus();
    const int bottom = SCREEN_HEIGHT - font2.height();
    drawlobby(onlinelinetop(line, bottom));
    if (!line[0]) return;
    drawonlineline(line, bottom);
}
