#pragma once
// A host's answers to machines looking for games on the local network: the requests
// arrive on its own ENet socket and are taken out before ENet sees them.

#include "net/discovery.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// What became of the discovery datagrams a host received.
struct CDiscoveryCounts {
    uint32_t answered = 0;  // requests answered
    uint32_t limited = 0;   // requests left unanswered by the bound on answers
    uint32_t malformed = 0; // datagrams with the magic bytes that were not whole and valid
};

// Answers the discovery requests that reach one ENet host for as long as it lives; made
// after the host and gone before another takes its place.
class CDiscoveryResponder {
  public:
    explicit CDiscoveryResponder(ENetHost* host);
    ~CDiscoveryResponder();
    CDiscoveryResponder(const CDiscoveryResponder&) = delete;
    CDiscoveryResponder& operator=(const CDiscoveryResponder&) = delete;

    // Fills an answer (its token is set already); false sends none.
    std::function<bool(CDiscoveryAnswer& answer)> fill;
    CDiscoveryCounts counts;

    // The datagram ENet has just received on the host: 1 when it was a discovery one
    // (answered or dropped), 0 to let ENet read it.
    int take();

  private:
    ENetHost* host;
    CDiscoveryLimiter limiter;
};

// This machine's name as a host tells it: the login name, printable ASCII only, at
// most DISCOVERY_NAMESIZE characters, "host" when there is none.
void loginname(char* out, size_t outsize);
