// Network packets: the parser on arbitrary bytes. Whatever it accepts must be written
// back as exactly the same bytes, only a start may pass the usual size, a watcher's
// frames keep their count, and the input gate must take a packet at most once.

#include "net/packet.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPacket p;
    const CParseResult result = parsepacket(data, size, &p);
    if (result == PARSE_OVERSIZED && size <= PACKET_MAX) abort();
    if (result != PARSE_OK) return 0;
    // Only a start (a player's or a watcher's) may be longer than the other kinds, and no
    // longer than its own bound.
    const bool start = p.kind == PACKET_START || p.kind == PACKET_WATCHSTART;
    if (size > (start ? packetstartmax() : PACKET_MAX)) abort();
    if (p.kind == PACKET_FRAMES && (p.count < 1 || p.count > PACKET_FRAMESSEND)) abort();
    const std::vector<uint8_t> again = encodepacket(p);
    if (again.size() != size || memcmp(again.data(), data, size) != 0) abort();
    if (p.kind == PACKET_INPUT) {
        if (p.input.count < 0 || p.input.count > ROLLBACK_SEND) abort();
        uint32_t last = 0;
        CPacketCounts counts;
        const bool first = admitinput(p, p.input.from, &last, &counts);
        if (admitinput(p, p.input.from, &last, &counts)) abort(); // never twice
        // From nothing heard, the first packet is taken unless it jumps too far ahead.
        if (first != (p.sequence > 0 && p.sequence <= PACKET_SEQUENCEJUMP)) abort();
    }
    return 0;
}
