// Finding hosts: the discovery parser on arbitrary bytes. Whatever it accepts must be
// written back as exactly the same bytes and keep its fields in range; the searcher's
// list takes any datagram and stays within its bound.

#include "net/discovery.h"
#include "net/hostfinder.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t token = 0;
    CDiscoveryAnswer answer;
    const CDiscoveryKind kind = parsediscovery(data, size, &token, &answer);
    // Only datagrams with one of the two magics are the parser's at all.
    const bool magic = size >= 4 && (memcmp(data, "BFD?", 4) == 0 || memcmp(data, "BFD!", 4) == 0);
    if ((kind == DISCOVERY_NONE) == magic) abort();
    if (kind == DISCOVERY_REQUEST || kind == DISCOVERY_ANSWER) {
        if (size > DISCOVERY_MAX) abort();
        std::vector<uint8_t> again;
        if (kind == DISCOVERY_REQUEST)
            encoderequest(token, again);
        else
            encodeanswer(answer, again);
        if (again.size() != size || memcmp(again.data(), data, size) != 0) abort();
    }
    if (kind == DISCOVERY_ANSWER &&
        (answer.machines < 1 || answer.machines > answer.slots ||
         answer.slots > DISCOVERY_MACHINESMAX || strlen(answer.name) > DISCOVERY_NAMESIZE ||
         strlen(answer.level) > DISCOVERY_LEVELSIZE))
        abort();
    // The same bytes from many hosts: listed only when a whole answer to this search (whose
    // token is the answer's own), and never past the list's bound.
    CHostFinder finder;
    for (uint32_t host = 0; host < 2 * FINDER_HOSTS; host++) {
        const bool changed = finder.take(data, size, host, 24680, 0);
        if (changed && (kind != DISCOVERY_ANSWER || answer.token != 0)) abort();
    }
    if (finder.hosts().size() > FINDER_HOSTS) abort();
    return 0;
}
