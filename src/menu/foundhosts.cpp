#include "menu/foundhosts.h"

#include "core/commandline.h"
#include "demo/demo.h"
#include "gfx/font.h"
#include "menu/menuring.h"
#include "online/onlinematch.h"
#include "online/onlinestate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Characters of a host's name and level a line shows at most, so that the longest line
// fits the page beside the cursor.
static const int FOUND_NAMESHOWN = 12;
static const int FOUND_LEVELSHOWN = 16;

// The address of a host found, as a player types it.
static void addresstext(uint32_t address, char* out, size_t outsize) {
    in_addr a;
    a.s_addr = address;
    if (!inet_ntop(AF_INET, &a, out, static_cast<socklen_t>(outsize))) snprintf(out, outsize, "?");
}

bool CMenuItemFoundHost::activate() {
    char address[INET_ADDRSTRLEN];
    addresstext(host.address, address, sizeof address);
    joinonline(address, host.port);
    return false;
}

// ESC goes back to the options ring, as on every line of the online page.
bool CMenuItemFoundHost::takekey(SDLKey key) {
    if (key != SDLK_ESCAPE) return false;
    setmenu(optionsmenu);
    return true;
}

int CMenuItemFoundHost::draw(int x, int y) {
    const CDiscoveryAnswer& a = host.answer;
    // The level as the map line names it, without the ending every level file has.
    const char* end = strstr(a.level, ".map");
    const int levellength =
        static_cast<int>(end && end[4] == '\0' ? end - a.level : strlen(a.level));
    const int shown = levellength < FOUND_LEVELSHOWN ? levellength : FOUND_LEVELSHOWN;
    if (strcmp(a.version, DEMO_GAMEVERSION) != 0)
        font2.drawf(x, y, "%.*s: another version", FOUND_NAMESHOWN, a.name);
    else if (a.begun)
        font2.drawf(x, y, "%.*s: playing, %.*s", FOUND_NAMESHOWN, a.name, shown, a.level);
    else
        font2.drawf(x, y, "%.*s: %d of %d, %.*s", FOUND_NAMESHOWN, a.name, a.machines, a.slots,
                    shown, a.level);
    return y + font2.height();
}

CFoundHosts::CFoundHosts(CMenuItem* line) : after(line) {}

CFoundHosts::~CFoundHosts() {
    finder.close();
    relink();
}

bool CFoundHosts::frame(bool wanted, uint32_t nowms) {
    if (!wanted) {
        failed = false;
        if (!finder.searching()) return false;
        finder.close();
        relink();
        return true;
    }
    if (!finder.searching()) {
        // A search that could not begin (no network) is tried again at the pace of its
        // requests, not every frame.
        if (failed && nowms - failedat < FINDER_INTERVALMS) return false;
        // The token tells this search's answers from those to any other machine's.
        const uint32_t token =
            static_cast<uint32_t>(getpid()) * 2654435761u ^ nowms ^ ++searches * 40503u;
        const bool at = commandline.findat != nullptr;
        if (!finder.open(token, at ? commandline.findhost : nullptr,
                         at ? commandline.findport : ONLINE_DEFAULTPORT)) {
            failed = true;
            failedat = nowms;
            return false;
        }
        failed = false;
    }
    if (!finder.poll(nowms)) return false;
    relink();
    return true;
}

void CFoundHosts::relink() {
    CMenuItemFoundHost* chosen = nullptr;
    // The hosts listed until now, to tell the log of those new to the list.
    uint32_t listed[FINDER_HOSTS] = {};
    uint16_t listedports[FINDER_HOSTS] = {};
    int count = 0;
    for (CMenuItemFoundHost& l : lines) {
        if (selecteditem == &l) chosen = &l;
        if (!l.linked) continue;
        listed[count] = l.host.address;
        listedports[count++] = l.host.port;
        l.prev->next = l.next;
        l.next->prev = l.prev;
        l.prev = l.next = nullptr;
        l.linked = false;
    }
    const uint32_t address = chosen ? chosen->host.address : 0;
    const uint16_t port = chosen ? chosen->host.port : 0;
    const std::vector<CFoundHost>& hosts = finder.hosts();
    CMenuItem* at = after;
    bool kept = false;
    for (size_t i = 0; i < hosts.size() && i < FINDER_HOSTS; i++) {
        CMenuItemFoundHost& l = lines[i];
        bool known = false;
        for (int k = 0; k < count; k++)
            known = known || (listed[k] == hosts[i].address && listedports[k] == hosts[i].port);
        if (!known) {
            char address[INET_ADDRSTRLEN];
            addresstext(hosts[i].address, address, sizeof address);
            printf("online: found %s at %s port %u\n", hosts[i].answer.name, address,
                   static_cast<unsigned>(hosts[i].port));
        }
        const bool same = chosen && address == hosts[i].address && port == hosts[i].port;
        l.host = hosts[i];
        l.prev = at;
        l.next = at->next;
        at->next->prev = &l;
        at->next = &l;
        l.linked = true;
        at = &l;
        if (same) {
            selecteditem = &l;
            kept = true;
        }
    }
    if (chosen && !kept) selecteditem = after;
}
