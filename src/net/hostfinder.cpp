/*
 * Looks for hosts over a non-blocking UDP socket and keeps a list of those that answered. open
 * picks the targets, makes the socket and encodes the request once; the caller then calls poll
 * again and again. Each poll sends a round if one is due, hands waiting datagrams to take, and
 * drops hosts gone quiet. The token ties answers to the current search. A sock of -1 means no
 * search, and poll then does nothing.
 */
#include "net/hostfinder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

CHostFinder::~CHostFinder() {
    close();
}

// Adds one address to a round's targets, once.
static void addtarget(uint32_t* targets, int* count, uint32_t address) {
    for (int i = 0; i < *count; i++)
        if (targets[i] == address) return;
    if (*count < FINDER_TARGETS) targets[(*count)++] = address;
}

bool CHostFinder::open(uint32_t t, const char* target, uint16_t p) {
    // Ends a former search first, so a failed open leaves neither a socket nor old hosts.
    close();
    token = t;
    port = p;
    targetcount = 0;
    broadcast = !target || !*target;
    if (broadcast) {
        // Added first so it has a place even when the interfaces fill the table.
        addtarget(targets, &targetcount, htonl(INADDR_BROADCAST));
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (ifaddrs* i = list; i; i = i->ifa_next)
                if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET &&
                    (i->ifa_flags & IFF_BROADCAST) && (i->ifa_flags & IFF_UP) &&
                    !(i->ifa_flags & IFF_LOOPBACK) && i->ifa_broadaddr)
                    addtarget(targets, &targetcount,
                              reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
            freeifaddrs(list);
        }
    } else {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(target, nullptr, &hints, &result) != 0 || !result) return false;
        addtarget(targets, &targetcount,
                  reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
        freeaddrinfo(result);
    }
    sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0) return false;
    const int on = 1;
    // A broadcast goes no further than this segment: one hop, never through a router.
    const int hops = 1;
    // poll relies on recvfrom returning at once. Broadcasting needs SO_BROADCAST, while a single
    // given target keeps the normal TTL and may lie beyond a router.
    if (fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK) != 0 ||
        (broadcast && (setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
                       setsockopt(sock, IPPROTO_IP, IP_TTL, &hops, sizeof hops) != 0))) {
        close();
        return false;
    }
    encoderequest(token, bytes);
    // Zero makes the first poll send at once, whatever lastsent holds.
    sent = 0;
    return true;
}

void CHostFinder::close() {
    if (sock >= 0) ::close(sock);
    sock = -1;
    found.clear();
    sent = 0;
}

bool CHostFinder::take(const uint8_t* data, size_t size, uint32_t address, uint16_t from,
                       uint32_t nowms) {
    CDiscoveryAnswer answer;
    const CDiscoveryKind kind = parsediscovery(data, size, nullptr, &answer);
    if (kind == DISCOVERY_MALFORMED || kind == DISCOVERY_NONE) {
        malformed++;
        return false;
    }
    if (kind != DISCOVERY_ANSWER) return false; // another machine's request
    if (answer.token != token) {
        strangers++;
        return false;
    }
    // Address and port together identify a host, so two on one machine stay apart. A repeated
    // answer renews heardat but reports a change only if its contents differ.
    for (CFoundHost& h : found) {
        if (h.address != address || h.port != from) continue;
        const CDiscoveryAnswer& a = h.answer;
        const bool same = a.begun == answer.begun && a.machines == answer.machines &&
                          a.slots == answer.slots && strcmp(a.version, answer.version) == 0 &&
                          strcmp(a.name, answer.name) == 0 && strcmp(a.level, answer.level) == 0 &&
                          strcmp(a.mode, answer.mode) == 0;
        h.answer = answer;
        h.heardat = nowms;
        return !same;
    }
    // A full list still refreshes its hosts above; newcomers wait until one goes stale.
    if (found.size() >= FINDER_HOSTS) return false;
    CFoundHost h;
    h.address = address;
    h.port = from;
    h.answer = answer;
    h.heardat = nowms;
    found.push_back(h);
    return true;
}

bool CHostFinder::poll(uint32_t nowms) {
    if (sock < 0) return false;
    bool changed = false;
    if (sent < FINDER_ROUNDS && (sent == 0 || nowms - lastsent >= FINDER_INTERVALMS)) {
        sent++;
        lastsent = nowms;
        for (int i = 0; i < targetcount; i++) {
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = targets[i];
            to.sin_port = htons(port);
            // A lost request is no matter: the next round goes in a second.
            (void)sendto(sock, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                         sizeof to);
        }
    }
    for (int n = 0; n < FINDER_READS; n++) {
        // The spare byte exposes oversized datagrams: recvfrom cuts a longer one to 129 bytes,
        // which the parser refuses, where a cut to 128 could pass as whole.
        uint8_t data[DISCOVERY_MAX + 1];
        sockaddr_in from = {};
        socklen_t fromsize = sizeof from;
        const ssize_t got =
            recvfrom(sock, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &fromsize);
        if (got < 0) break;
        if (take(data, static_cast<size_t>(got), from.sin_addr.s_addr, ntohs(from.sin_port), nowms))
            changed = true;
    }
    // Runs after the reads so answers that waited count first. After an erase i steps back to
    // visit the host that moved up; at 0 it wraps and the loop's increment brings it back to 0.
    for (size_t i = 0; i < found.size(); i++)
        if (nowms - found[i].heardat > FINDER_STALEMS) {
            found.erase(found.begin() + static_cast<long>(i--));
            changed = true;
        }
    return changed;
}
