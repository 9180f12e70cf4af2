// Network packets: the parser on arbitrary bytes. Whatever it accepts must be written
// back as exactly the same bytes, only a start may pass the usual size, a watcher's
// frames keep their count, the input gate must take a packet at most once, and a roster
// must hold what the session relies on. A start's terms, once taken, must be written
// back as the same bytes too, and the input packet's message must come back whole.

#include "net/packet.h"
#include "online/onlinewire.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPacket p;
    const CParseResult result = parsepacket(data, size, &p);
    if (result == PARSE_OVERSIZED && size <= PACKET_MAX) abort();
    // Online play refuses what the packet layer refuses, and no more but starts.
    const CParseResult online = parseonlinepacket(data, size, nullptr);
    if (online != result &&
        !(result == PARSE_OK && (p.kind == PACKET_START || p.kind == PACKET_WATCHSTART)))
        abort();
    if (result != PARSE_OK) return 0;
    // Only a start (a player's or a watcher's) may be longer than the other kinds, and no
    // longer than its own bound.
    const bool start = p.kind == PACKET_START || p.kind == PACKET_WATCHSTART;
    if (size > (start ? packetstartmax() : PACKET_MAX)) abort();
    if (p.kind == PACKET_FRAMES && (p.count < 1 || p.count > PACKET_FRAMESSEND)) abort();
    const std::vector<uint8_t> again = encodepacket(p);
    if (again.size() != size || memcmp(again.data(), data, size) != 0) abort();
    if (p.kind == PACKET_START || p.kind == PACKET_WATCHSTART) {
        COnlineTerms terms;
        const bool taken = decodeterms(p, &terms);
        if (taken != (online == PARSE_OK)) abort();
        if (taken) {
            CPacket q = p;
            memset(q.terms, 0, sizeof q.terms);
            encodeterms(terms, &q);
            if (q.termsize != p.termsize || memcmp(q.terms, p.terms, sizeof p.terms) != 0) abort();
        }
    }
    if (p.kind == PACKET_HELLO && strlen(p.name) > PACKET_NAMESIZE) abort();
    if (p.kind == PACKET_ROSTER) {
        const CRoster& r = p.roster;
        if (r.machines < 2 || r.machines > PACKET_MACHINES ||
            ((p.peerindex < 1 || p.peerindex >= r.machines) && p.peerindex != PACKET_TOWATCHER) ||
            r.machines != p.machines)
            abort();
        unsigned all = 0;
        for (int i = 0; i < PACKET_MACHINES; i++) {
            if (strlen(r.names[i]) > PACKET_NAMESIZE || (r.slots[i] & all) || r.slots[i] > 0xf)
                abort();
            if (i >= r.machines && (r.names[i][0] || r.slots[i] || r.pings[i])) abort();
            all |= r.slots[i];
        }
        if (r.players < 2 || r.players > PACKET_MACHINES || r.computers < 0 ||
            r.computers > r.players || r.limit < 0 || strlen(r.level) > PACKET_LEVELSHOWN)
            abort();
        for (const char* c = r.level; *c; c++)
            if (*c < ' ' || *c > '~') abort();
    }
    if (p.kind == PACKET_INPUT) {
        if (p.input.count < 0 || p.input.count > PACKET_INPUTS) abort();
        uint32_t last = 0;
        CPacketCounts counts;
        const bool first = admitinput(p, p.input.from, &last, &counts);
        if (admitinput(p, p.input.from, &last, &counts)) abort(); // never twice
        // From nothing heard, the first packet is taken unless it jumps too far ahead.
        if (first != (p.input.sequence > 0 && p.input.sequence <= PACKET_SEQUENCEJUMP)) abort();
        CInputMessage m;
        decodeinput(p.input, &m);
        CPacket q;
        q.kind = PACKET_INPUT;
        encodeinput(m, p.input.to, p.input.sequence, &q.input);
        if (encodepacket(q) != again) abort();
    }
    return 0;
}
