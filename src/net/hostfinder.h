#pragma once
// The search for hosts on the local network: requests sent now and then to the game's
// port at the segment's broadcast addresses (never routed beyond it) or at one address
// given, and the hosts that answered, each kept until its answers stop for a while.

#include "net/discovery.h"

#include <cstdint>
#include <vector>

#define FINDER_INTERVALMS 1000 // between two rounds of requests
#define FINDER_ROUNDS 600      // rounds of requests of one search at most: ten minutes
#define FINDER_STALEMS 3500    // a host unheard this long has gone from the list
#define FINDER_HOSTS 6         // hosts listed at most
#define FINDER_TARGETS 8       // addresses one round is sent to at most
#define FINDER_READS 64        // datagrams read in one poll at most

// A host that answered.
struct CFoundHost {
    uint32_t address = 0; // IPv4, network byte order
    uint16_t port = 0;
    CDiscoveryAnswer answer; // its latest
    uint32_t heardat = 0;    // when it last answered, milliseconds
};

class CHostFinder {
  public:
    CHostFinder() = default;
    ~CHostFinder();
    CHostFinder(const CHostFinder&) = delete;
    CHostFinder& operator=(const CHostFinder&) = delete;

    // Starts a search with this token: at the broadcast addresses of this machine's
    // interfaces and 255.255.255.255 on port when target is null or "", else at target
    // alone (a name or an IPv4 address). False when no socket could be had.
    bool open(uint32_t token, const char* target, uint16_t port);
    // Ends the search and forgets the hosts found.
    void close();
    bool searching() const { return sock >= 0; }

    // Sends the round of requests that is due and reads the answers that came, at nowms
    // (milliseconds of a clock that wraps at 2^32). True when the list changed.
    bool poll(uint32_t nowms);
    // Takes one received datagram from address:port; true when the list changed.
    bool take(const uint8_t* data, size_t size, uint32_t address, uint16_t port, uint32_t nowms);

    // The hosts found, in the order they were first heard.
    const std::vector<CFoundHost>& hosts() const { return found; }
    int rounds() const { return sent; } // rounds of requests sent in this search
    uint32_t malformed = 0;             // datagrams refused by the parser
    uint32_t strangers = 0;             // well-formed answers to another search

  private:
    int sock = -1;
    uint32_t token = 0;
    bool broadcast = false;
    uint32_t targets[FINDER_TARGETS] = {}; // network byte order
    int targetcount = 0;
    uint16_t port = 0;
    int sent = 0;
    uint32_t lastsent = 0;
    std::vector<CFoundHost> found;
    std::vector<uint8_t> bytes; // the request, made once
};
