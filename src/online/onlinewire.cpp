#include "online/onlinewire.h"

#include <cstring>
#include <vector>

void encodeterms(const COnlineTerms& t, CPacket* start) {
    // Starts are rare: the settings' encoder may use a buffer of its own.
    std::vector<uint8_t> out;
    out.reserve(PACKET_TERMSMAX);
    out.push_back(static_cast<uint8_t>(t.peers));
    out.push_back(static_cast<uint8_t>(t.delay));
    out.push_back(t.droppedtocomputer ? 1 : 0);
    for (int i = 0; i < ROLLBACK_PEERS; i++) {
        out.push_back(static_cast<uint8_t>(t.owned[i]));
        out.push_back(static_cast<uint8_t>(t.owned[i] >> 8));
    }
    encodematchsettings(t.header, SETTINGS_HASHESFIRST, &out);
    const size_t size = out.size() < PACKET_TERMSMAX ? out.size() : PACKET_TERMSMAX;
    memcpy(start->terms, out.data(), size);
    start->termsize = static_cast<int32_t>(size);
}

bool decodeterms(const CPacket& start, COnlineTerms* out) {
    if (start.kind != PACKET_START || start.termsize < TERMS_FIXEDSIZE ||
        start.termsize > PACKET_TERMSMAX)
        return false;
    const uint8_t* b = start.terms;
    COnlineTerms t;
    t.peers = b[0];
    t.delay = b[1];
    if (b[2] > 1) return false;
    t.droppedtocomputer = b[2] == 1;
    for (int i = 0; i < ROLLBACK_PEERS; i++)
        t.owned[i] = static_cast<CFrameControls>(b[3 + 2 * i] | b[4 + 2 * i] << 8);
    // The match's settings end the terms.
    const size_t rest = static_cast<size_t>(start.termsize) - (3 + 2 * ROLLBACK_PEERS);
    size_t used = 0;
    if (decodematchsettings(b + 3 + 2 * ROLLBACK_PEERS, rest, SETTINGS_HASHESFIRST, &t.header,
                            &used) != SETTINGS_READ ||
        used != rest || !validterms(t, start.peerindex))
        return false;
    if (out) *out = t;
    return true;
}

CParseResult parseonlinepacket(const uint8_t* data, size_t size, CPacket* out) {
    CPacket p;
    const CParseResult result = parsepacket(data, size, &p);
    if (result != PARSE_OK) return result;
    if (p.kind == PACKET_START && !decodeterms(p, nullptr)) return PARSE_MALFORMED;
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
    out->count = m.count < 0 ? 0 : m.count > ROLLBACK_SEND ? ROLLBACK_SEND : m.count;
    memcpy(out->controls, m.inputs, sizeof(uint16_t) * static_cast<size_t>(out->count));
}

void decodeinput(const CPacketInput& in, CInputMessage* out) {
    out->from = in.from;
    out->frame = in.frame;
    out->advantage = in.advantage;
    out->ack = in.ack;
    out->first = in.first;
    out->count = in.count < 0 ? 0 : in.count > ROLLBACK_SEND ? ROLLBACK_SEND : in.count;
    memcpy(out->inputs, in.controls, sizeof(uint16_t) * static_cast<size_t>(out->count));
}
