/*
 * Turns match terms and input messages into packet form and back, so the two directions of each
 * pair must change together. Terms travel as a byte string inside a start packet, while inputs are
 * copied field by field. Received bytes go through parseonlinepacket, which also decodes any terms
 * once as a check, so a start packet with unusable terms is refused at parsing.
 */
#include "online/onlinewire.h"

#include "platform/bytes.h"

#include <cstring>
#include <vector>

void encodeterms(const COnlineTerms& t, CPacket* start) {
    // Starts are rare: the settings' encoder may use a buffer of its own.
    std::vector<uint8_t> out;
    out.reserve(PACKET_TERMSMAX);
    CByteWriter w{&out};
    w.u8(static_cast<uint32_t>(t.peers));
    w.u8(static_cast<uint32_t>(t.delay));
    w.u8(t.droppedtocomputer ? 1 : 0);
    for (int i = 0; i < ROLLBACK_PEERS; i++)
        w.u16(t.owned[i]);
    // The settings go last because their length is not written: decodeterms takes whatever follows
    // the owned masks as settings.
    encodematchsettings(t.header, SETTINGS_HASHESFIRST, &out);
    const size_t size = out.size() < PACKET_TERMSMAX ? out.size() : PACKET_TERMSMAX;
    memcpy(start->terms, out.data(), size);
    start->termsize = static_cast<int32_t>(size);
}

// Writes out only on success; a null out just checks the terms.
bool decodeterms(const CPacket& start, COnlineTerms* out) {
    if ((start.kind != PACKET_START && start.kind != PACKET_WATCHSTART) ||
        start.termsize < TERMS_FIXEDSIZE || start.termsize > PACKET_TERMSMAX)
        return false;
    CByteReader r{start.terms, static_cast<size_t>(start.termsize)};
    COnlineTerms t;
    t.peers = static_cast<int32_t>(r.u8());
    t.delay = static_cast<int32_t>(r.u8());
    const uint32_t tocomputer = r.u8();
    if (tocomputer > 1) return false;
    t.droppedtocomputer = tocomputer == 1;
    for (int i = 0; i < ROLLBACK_PEERS; i++)
        t.owned[i] = static_cast<CFrameControls>(r.u16());
    // The match's settings end the terms.
    const size_t rest = r.size - r.pos;
    size_t used = 0;
    // The settings must use up the rest exactly: with 90 bytes left and 88 used, the terms are
    // refused. The packet's peerindex must also fit them, 0 being a watcher.
    if (decodematchsettings(r.data + r.pos, rest, SETTINGS_HASHESFIRST, &t.header, &used) !=
            SETTINGS_READ ||
        used != rest || !validterms(t, start.peerindex))
        return false;
    if (out) *out = t;
    return true;
}

CParseResult parseonlinepacket(const uint8_t* data, size_t size, CPacket* out) {
    CPacket p;
    const CParseResult result = parsepacket(data, size, &p);
    if (result != PARSE_OK) return result;
    if ((p.kind == PACKET_START || p.kind == PACKET_WATCHSTART) && !decodeterms(p, nullptr))
        return PARSE_MALFORMED;
    if (out) *out = p;
    return PARSE_OK;
}

void encodeinput(const CInputMessage& m, int to, uint32_t sequence, CPacketInput* out) {
    out->sequence = sequence;
    out->from = m.from;
    out->to = to;
    out->frame = m.frame;
    out->advantage = m.advantage;
    out->ack = m.ack;
    out->first = m.first;
    // Bounds the copy below: a count of -1 becomes 0 and copies nothing, 3 copies six bytes.
    out->count = m.count < 0 ? 0 : m.count > ROLLBACK_SEND ? ROLLBACK_SEND : m.count;
    memcpy(out->controls, m.inputs, sizeof(uint16_t) * static_cast<size_t>(out->count));
}

// The packet's to and sequence are not carried over, so a caller needing them must read them from
// the packet.
void decodeinput(const CPacketInput& in, CInputMessage* out) {
    out->from = in.from;
    out->frame = in.frame;
    out->advantage = in.advantage;
    out->ack = in.ack;
    out->first = in.first;
    out->count = in.count < 0 ? 0 : in.count > ROLLBACK_SEND ? ROLLBACK_SEND : in.count;
    memcpy(out->inputs, in.controls, sizeof(uint16_t) * static_cast<size_t>(out->count));
}
