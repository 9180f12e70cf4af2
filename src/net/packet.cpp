#include "net/packet.h"

#include <cstring>

namespace {

const size_t HEADER = 3;
const size_t HELLO_SIZE = HEADER + PACKET_VERSIONSIZE + 8;
const size_t WELCOME_SIZE = HEADER + 4 + 2 * ROLLBACK_PEERS + 4 + 8;
const size_t REFUSE_SIZE = HEADER + 1;
const size_t INPUT_FIXED = HEADER + 4 + 1 + 1 + 4 + 4 + 4 + 4;

// Reads little-endian fields from a buffer whose size has been checked already.
struct CReader {
    const uint8_t* p;
    uint32_t u8() { return *p++; }
    uint32_t u16() {
        const uint32_t v = p[0] | p[1] << 8;
        p += 2;
        return v;
    }
    uint32_t u32() {
        const uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        p += 4;
        return v;
    }
    uint64_t u64() {
        const uint64_t lo = u32();
        return lo | static_cast<uint64_t>(u32()) << 32;
    }
};

void put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

CParseResult parsepacket(const uint8_t* data, size_t size, CPacket* out) {
    if (size > PACKET_MAX) return PARSE_OVERSIZED;
    if (!data || size < HEADER || data[0] != 'B' || data[1] != 'F') return PARSE_MALFORMED;
    CPacket p;
    p.kind = data[2];
    CReader r = {data + HEADER};
    switch (p.kind) {
    case PACKET_HELLO: {
        if (size != HELLO_SIZE) return PARSE_MALFORMED;
        memcpy(p.version, r.p, PACKET_VERSIONSIZE);
        r.p += PACKET_VERSIONSIZE;
        // NUL-padded: after the first NUL only NULs, and no control characters before it.
        bool ended = false;
        for (int i = 0; i < PACKET_VERSIONSIZE; i++) {
            const unsigned char c = static_cast<unsigned char>(p.version[i]);
            if (ended && c) return PARSE_MALFORMED;
            if (!c)
                ended = true;
            else if (c < 32 || c > 126)
                return PARSE_MALFORMED;
        }
        p.levelhash = r.u64();
        break;
    }
    case PACKET_WELCOME: {
        if (size != WELCOME_SIZE) return PARSE_MALFORMED;
        p.peerindex = static_cast<int32_t>(r.u8());
        p.peers = static_cast<int32_t>(r.u8());
        p.delay = static_cast<int32_t>(r.u8());
        if (r.u8() != 0) return PARSE_MALFORMED;
        if (p.peers < 2 || p.peers > ROLLBACK_PEERS || p.peerindex < 1 || p.peerindex >= p.peers ||
            p.delay > 3)
            return PARSE_MALFORMED;
        CFrameControls all = 0;
        for (int i = 0; i < ROLLBACK_PEERS; i++) {
            p.owned[i] = static_cast<CFrameControls>(r.u16());
            // Each slot belongs to one peer at most, and only peers of the match own any.
            if ((p.owned[i] & ~FRAMECONTROLS_MASK) || (p.owned[i] & all) ||
                (i >= p.peers && p.owned[i]))
                return PARSE_MALFORMED;
            all = static_cast<CFrameControls>(all | p.owned[i]);
        }
        p.seed = r.u32();
        p.levelhash = r.u64();
        break;
    }
    case PACKET_REFUSE:
        if (size != REFUSE_SIZE) return PARSE_MALFORMED;
        p.reason = static_cast<int32_t>(r.u8());
        if (p.reason < REFUSE_VERSION || p.reason > REFUSE_FULL) return PARSE_MALFORMED;
        break;
    case PACKET_INPUT: {
        if (size < INPUT_FIXED) return PARSE_MALFORMED;
        p.sequence = r.u32();
        CInputMessage& m = p.input;
        m.from = static_cast<int32_t>(r.u8());
        m.count = static_cast<int32_t>(r.u8());
        if (m.from >= ROLLBACK_PEERS || m.count > ROLLBACK_SEND) return PARSE_MALFORMED;
        if (size != INPUT_FIXED + 2 * static_cast<size_t>(m.count)) return PARSE_MALFORMED;
        m.frame = r.u32();
        m.advantage = static_cast<int32_t>(r.u32());
        m.ack = static_cast<int32_t>(r.u32());
        m.first = r.u32();
        for (int32_t i = 0; i < m.count; i++) {
            m.inputs[i] = static_cast<CFrameControls>(r.u16());
            if (m.inputs[i] & ~FRAMECONTROLS_MASK) return PARSE_MALFORMED;
        }
        break;
    }
    default:
        return PARSE_MALFORMED;
    }
    if (out) *out = p;
    return PARSE_OK;
}

std::vector<uint8_t> encodepacket(const CPacket& p) {
    // Room for the largest packet up front: the buffer never grows while it is written.
    std::vector<uint8_t> out;
    out.reserve(PACKET_MAX);
    out.push_back('B');
    out.push_back('F');
    out.push_back(static_cast<uint8_t>(p.kind));
    switch (p.kind) {
    case PACKET_HELLO: {
        char version[PACKET_VERSIONSIZE] = {};
        memcpy(version, p.version, strnlen(p.version, PACKET_VERSIONSIZE));
        out.insert(out.end(), version, version + PACKET_VERSIONSIZE);
        put(out, p.levelhash, 8);
        break;
    }
    case PACKET_WELCOME:
        put(out, static_cast<uint32_t>(p.peerindex), 1);
        put(out, static_cast<uint32_t>(p.peers), 1);
        put(out, static_cast<uint32_t>(p.delay), 1);
        put(out, 0, 1);
        for (int i = 0; i < ROLLBACK_PEERS; i++)
            put(out, p.owned[i], 2);
        put(out, p.seed, 4);
        put(out, p.levelhash, 8);
        break;
    case PACKET_REFUSE:
        put(out, static_cast<uint32_t>(p.reason), 1);
        break;
    case PACKET_INPUT: {
        const CInputMessage& m = p.input;
        const int32_t count = m.count < 0 ? 0 : m.count > ROLLBACK_SEND ? ROLLBACK_SEND : m.count;
        put(out, p.sequence, 4);
        put(out, static_cast<uint32_t>(m.from), 1);
        put(out, static_cast<uint32_t>(count), 1);
        put(out, m.frame, 4);
        put(out, static_cast<uint32_t>(m.advantage), 4);
        put(out, static_cast<uint32_t>(m.ack), 4);
        put(out, m.first, 4);
        for (int32_t i = 0; i < count; i++)
            put(out, m.inputs[i], 2);
        break;
    }
    default:
        break;
    }
    return out;
}

bool admitinput(const CPacket& p, int32_t sender, uint32_t* lastsequence, CPacketCounts* counts) {
    if (p.kind != PACKET_INPUT || p.input.from != sender) {
        counts->unknown++;
        return false;
    }
    if (p.sequence <= *lastsequence) {
        counts->replayed++;
        return false;
    }
    *lastsequence = p.sequence;
    return true;
}
