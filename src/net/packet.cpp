#include "net/packet.h"

#include <cstring>

namespace {

const size_t HEADER = 3;
const size_t HELLO_SIZE = HEADER + PACKET_VERSIONSIZE;
const size_t WELCOME_SIZE = HEADER + 2;
const size_t REFUSE_SIZE = HEADER + 1;
const size_t ROSTER_SIZE = HEADER + 1;
const size_t START_FIXED = HEADER + 5 + 2 * ROLLBACK_PEERS + SETTINGS_FIXEDSIZE;
const size_t READY_SIZE = HEADER + 1;
const size_t DECLINE_FIXED = HEADER + 2;
const size_t GO_SIZE = HEADER;
const size_t INPUT_FIXED = HEADER + 4 + 1 + 1 + 1 + 4 + 4 + 4 + 4;
const size_t CHECK_SIZE = HEADER + 4 + 8;
const size_t DESYNC_SIZE = HEADER + 4;
const size_t DROP_FIXED = HEADER + 1 + 4 + 1 + 1;
static_assert(INPUT_FIXED + 2 * ROLLBACK_SEND <= PACKET_MAX, "an input fits");
static_assert(DROP_FIXED + 2 * PACKET_DROPSEND <= PACKET_MAX, "a drop fits");
static_assert(DECLINE_FIXED + PACKET_WHYSIZE <= PACKET_MAX, "a decline fits");
static_assert(PACKET_VERSIONSIZE == DEMO_VERSIONSIZE, "a hello's version is the settings' one");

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
    // A game version: NUL-padded, with no control characters before its end.
    bool version(char* out) {
        memcpy(out, p, PACKET_VERSIONSIZE);
        out[PACKET_VERSIONSIZE] = '\0';
        p += PACKET_VERSIONSIZE;
        bool ended = false;
        for (int i = 0; i < PACKET_VERSIONSIZE; i++) {
            const unsigned char c = static_cast<unsigned char>(out[i]);
            if (ended && c) return false;
            if (!c)
                ended = true;
            else if (c < 32 || c > 126)
                return false;
        }
        return true;
    }
    // length printable characters, NUL-terminated into out.
    bool text(char* out, size_t length) {
        memcpy(out, p, length);
        out[length] = '\0';
        p += length;
        for (size_t i = 0; i < length; i++)
            if (out[i] < ' ' || out[i] > '~') return false;
        return true;
    }
};

void put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putversion(std::vector<uint8_t>& out, const char* v) {
    char version[PACKET_VERSIONSIZE] = {};
    memcpy(version, v, strnlen(v, PACKET_VERSIONSIZE));
    out.insert(out.end(), version, version + PACKET_VERSIONSIZE);
}

void puttext(std::vector<uint8_t>& out, const char* s, size_t most) {
    const size_t n = strnlen(s, most);
    put(out, n, 1);
    out.insert(out.end(), s, s + n);
}

// Each slot belongs to one peer at most, only peers of the match own any, and only
// slots of human players can be owned.
bool validowners(const CFrameControls* owned, int peers, CFrameControls humans) {
    CFrameControls all = 0;
    for (int i = 0; i < ROLLBACK_PEERS; i++) {
        if ((owned[i] & ~humans) || (owned[i] & all) || (i >= peers && owned[i])) return false;
        all = static_cast<CFrameControls>(all | owned[i]);
    }
    return true;
}

CFrameControls humanslots(const CMatchSettings& h) {
    CFrameControls owned[ROLLBACK_PEERS];
    dealslots(h, 1, owned);
    return owned[0];
}

CParseResult parsestart(CReader& r, const uint8_t* end, CPacket& p) {
    COnlineTerms& t = p.terms;
    p.round = static_cast<int32_t>(r.u8());
    p.peerindex = static_cast<int32_t>(r.u8());
    t.peers = static_cast<int32_t>(r.u8());
    t.delay = static_cast<int32_t>(r.u8());
    const uint32_t tocomputer = r.u8();
    t.droppedtocomputer = tocomputer == 1;
    for (int i = 0; i < ROLLBACK_PEERS; i++)
        t.owned[i] = static_cast<CFrameControls>(r.u16());
    // The match's settings end the packet.
    const size_t rest = static_cast<size_t>(end - r.p);
    size_t used = 0;
    if (decodematchsettings(r.p, rest, SETTINGS_HASHESFIRST, &t.header, &used) != SETTINGS_READ ||
        used != rest)
        return PARSE_MALFORMED;
    // A start from another version of the game is well-formed: the joiner declines it
    // with that reason.
    if ((checkmatchsettings(t.header) & SETTINGS_OUTOFRANGE) || tocomputer > 1 || t.peers < 2 ||
        t.peers > ROLLBACK_PEERS || p.peerindex < 1 || p.peerindex >= t.peers || t.delay > 3 ||
        p.round == 0 || !validowners(t.owned, t.peers, humanslots(t.header)))
        return PARSE_MALFORMED;
    return PARSE_OK;
}

} // namespace

void dealslots(const CMatchSettings& h, int machines, CFrameControls* owned) {
    for (int i = 0; i < ROLLBACK_PEERS; i++)
        owned[i] = 0;
    if (machines < 1) return;
    int k = 0;
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        // As the match makes them: players in the first numplayers slots, the computer
        // driving the last numcpus slots.
        if (slot >= h.numplayers || h.numcpus >= PLAYER_SLOTS - slot) continue;
        CFrameControls& o = owned[k % machines];
        o = static_cast<CFrameControls>(o | CONTROL_ALL << (CONTROL_BITS * slot));
        k++;
    }
}

size_t packetstartmax() {
    return START_FIXED + DEMO_LEVELNAMESIZE - 1;
}

CParseResult parsepacket(const uint8_t* data, size_t size, CPacket* out) {
    if (size > PACKET_MAX &&
        (size > packetstartmax() || !data || size < HEADER || data[2] != PACKET_START))
        return PARSE_OVERSIZED;
    if (!data || size < HEADER || data[0] != 'B' || data[1] != 'F') return PARSE_MALFORMED;
    CPacket p;
    p.kind = data[2];
    CReader r = {data + HEADER};
    switch (p.kind) {
    case PACKET_HELLO:
        if (size != HELLO_SIZE || !r.version(p.version)) return PARSE_MALFORMED;
        break;
    case PACKET_WELCOME:
        if (size != WELCOME_SIZE) return PARSE_MALFORMED;
        p.peerindex = static_cast<int32_t>(r.u8());
        p.machines = static_cast<int32_t>(r.u8());
        if (p.peerindex < 1 || p.peerindex >= ROLLBACK_PEERS || p.machines <= p.peerindex ||
            p.machines > ROLLBACK_PEERS)
            return PARSE_MALFORMED;
        break;
    case PACKET_REFUSE:
        if (size != REFUSE_SIZE) return PARSE_MALFORMED;
        p.reason = static_cast<int32_t>(r.u8());
        if (p.reason < REFUSE_VERSION || p.reason > REFUSE_BEGUN) return PARSE_MALFORMED;
        break;
    case PACKET_ROSTER:
        if (size != ROSTER_SIZE) return PARSE_MALFORMED;
        p.machines = static_cast<int32_t>(r.u8());
        if (p.machines < 1 || p.machines > ROLLBACK_PEERS) return PARSE_MALFORMED;
        break;
    case PACKET_START: {
        if (size < START_FIXED) return PARSE_MALFORMED;
        const CParseResult result = parsestart(r, data + size, p);
        if (result != PARSE_OK) return result;
        break;
    }
    case PACKET_READY:
        if (size != READY_SIZE) return PARSE_MALFORMED;
        p.round = static_cast<int32_t>(r.u8());
        if (p.round == 0) return PARSE_MALFORMED;
        break;
    case PACKET_DECLINE: {
        if (size < DECLINE_FIXED) return PARSE_MALFORMED;
        p.round = static_cast<int32_t>(r.u8());
        const size_t length = r.u8();
        if (p.round == 0 || length > PACKET_WHYSIZE || size != DECLINE_FIXED + length ||
            !r.text(p.why, length))
            return PARSE_MALFORMED;
        break;
    }
    case PACKET_GO:
        if (size != GO_SIZE) return PARSE_MALFORMED;
        break;
    case PACKET_INPUT: {
        if (size < INPUT_FIXED) return PARSE_MALFORMED;
        p.sequence = r.u32();
        CInputMessage& m = p.input;
        m.from = static_cast<int32_t>(r.u8());
        p.to = static_cast<int32_t>(r.u8());
        m.count = static_cast<int32_t>(r.u8());
        if (m.from >= ROLLBACK_PEERS || p.to >= ROLLBACK_PEERS || p.to == m.from ||
            m.count > ROLLBACK_SEND)
            return PARSE_MALFORMED;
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
    case PACKET_CHECK:
        if (size != CHECK_SIZE) return PARSE_MALFORMED;
        p.frame = r.u32();
        p.checksum = r.u64();
        break;
    case PACKET_DESYNC:
        if (size != DESYNC_SIZE) return PARSE_MALFORMED;
        p.frame = r.u32();
        break;
    case PACKET_DROP: {
        if (size < DROP_FIXED) return PARSE_MALFORMED;
        p.dropped = static_cast<int32_t>(r.u8());
        p.frame = r.u32();
        p.count = static_cast<int32_t>(r.u8());
        p.reason = static_cast<int32_t>(r.u8());
        // Peer 0 is the host, which never drops itself; the controls end at the frame.
        if (p.dropped < 1 || p.dropped >= ROLLBACK_PEERS || p.count > PACKET_DROPSEND ||
            p.reason < 0 || p.reason >= PACKET_DROPWHYS ||
            static_cast<uint32_t>(p.count) > p.frame ||
            size != DROP_FIXED + 2 * static_cast<size_t>(p.count))
            return PARSE_MALFORMED;
        for (int32_t i = 0; i < p.count; i++) {
            p.controls[i] = static_cast<CFrameControls>(r.u16());
            if (p.controls[i] & ~FRAMECONTROLS_MASK) return PARSE_MALFORMED;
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
    std::vector<uint8_t> out;
    encodepacket(p, out);
    return out;
}

void encodepacket(const CPacket& p, std::vector<uint8_t>& out) {
    // Room for the largest packet up front: the buffer never grows while it is written.
    out.clear();
    out.reserve(p.kind == PACKET_START ? packetstartmax() : PACKET_MAX);
    out.push_back('B');
    out.push_back('F');
    out.push_back(static_cast<uint8_t>(p.kind));
    switch (p.kind) {
    case PACKET_HELLO:
        putversion(out, p.version);
        break;
    case PACKET_WELCOME:
        put(out, static_cast<uint32_t>(p.peerindex), 1);
        put(out, static_cast<uint32_t>(p.machines), 1);
        break;
    case PACKET_REFUSE:
        put(out, static_cast<uint32_t>(p.reason), 1);
        break;
    case PACKET_ROSTER:
        put(out, static_cast<uint32_t>(p.machines), 1);
        break;
    case PACKET_START: {
        const COnlineTerms& t = p.terms;
        put(out, static_cast<uint32_t>(p.round), 1);
        put(out, static_cast<uint32_t>(p.peerindex), 1);
        put(out, static_cast<uint32_t>(t.peers), 1);
        put(out, static_cast<uint32_t>(t.delay), 1);
        put(out, t.droppedtocomputer ? 1 : 0, 1);
        for (int i = 0; i < ROLLBACK_PEERS; i++)
            put(out, t.owned[i], 2);
        encodematchsettings(t.header, SETTINGS_HASHESFIRST, &out);
        break;
    }
    case PACKET_READY:
        put(out, static_cast<uint32_t>(p.round), 1);
        break;
    case PACKET_DECLINE:
        put(out, static_cast<uint32_t>(p.round), 1);
        puttext(out, p.why, PACKET_WHYSIZE);
        break;
    case PACKET_GO:
        break;
    case PACKET_INPUT: {
        const CInputMessage& m = p.input;
        const int32_t count = m.count < 0 ? 0 : m.count > ROLLBACK_SEND ? ROLLBACK_SEND : m.count;
        put(out, p.sequence, 4);
        put(out, static_cast<uint32_t>(m.from), 1);
        put(out, static_cast<uint32_t>(p.to), 1);
        put(out, static_cast<uint32_t>(count), 1);
        put(out, m.frame, 4);
        put(out, static_cast<uint32_t>(m.advantage), 4);
        put(out, static_cast<uint32_t>(m.ack), 4);
        put(out, m.first, 4);
        for (int32_t i = 0; i < count; i++)
            put(out, m.inputs[i], 2);
        break;
    }
    case PACKET_CHECK:
        put(out, p.frame, 4);
        put(out, p.checksum, 8);
        break;
    case PACKET_DESYNC:
        put(out, p.frame, 4);
        break;
    case PACKET_DROP: {
        const int32_t count = p.count < 0                 ? 0
                              : p.count > PACKET_DROPSEND ? PACKET_DROPSEND
                                                          : p.count;
        put(out, static_cast<uint32_t>(p.dropped), 1);
        put(out, p.frame, 4);
        put(out, static_cast<uint32_t>(count), 1);
        put(out, static_cast<uint32_t>(p.reason), 1);
        for (int32_t i = 0; i < count; i++)
            put(out, p.controls[i], 2);
        break;
    }
    default:
        break;
    }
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
    // A number far ahead would make every honest packet after it look replayed.
    if (p.sequence - *lastsequence > PACKET_SEQUENCEJUMP) {
        counts->outofrange++;
        return false;
    }
    *lastsequence = p.sequence;
    return true;
}
