/*
 * Turns a CPacket into the bytes of one network packet and back, and filters input packets by
 * sender and sequence number. encodepacket() and parsepacket() switch over the same kinds and take
 * the fields of each in the same order, so a field added to one has to be added to the other and
 * to the size constant of that kind. Parsing checks sizes and ranges and hands out a packet only
 * when the whole of it passed, while encoding merely cuts counts and texts to their limits.
 * admitinput() runs after parsing and keeps its state with the caller, one last sequence number
 * for each sender.
 */
#include "net/packet.h"

#include "platform/bytes.h"

#include <cstring>

namespace {

// The letters B and F and the kind byte, which start each packet.
const size_t HEADER = 3;
const size_t HELLO_UNNAMED = HEADER + PACKET_VERSIONSIZE;
const size_t HELLO_SIZE = HELLO_UNNAMED + PACKET_NAMESIZE;
const size_t WELCOME_SIZE = HEADER + 2;
const size_t REFUSE_SIZE = HEADER + 1;
// A name, one byte of slots and two of ping. In ROSTER_FIXED the closing 3 + 4 + 1 + 2 are
// players, computers and mode, then the limit, the length of the level's name, and the two watcher
// numbers.
const size_t ROSTER_ENTRY = PACKET_NAMESIZE + 1 + 2;
const size_t ROSTER_WATCHER = PACKET_NAMESIZE + 2;
// Everything of a roster but the level's name and the watchers' lines.
const size_t ROSTER_FIXED = HEADER + 2 + PACKET_MACHINES * ROSTER_ENTRY + 3 + 4 + 1 + 2;
const size_t START_FIXED = HEADER + 2;
const size_t READY_SIZE = HEADER + 1;
const size_t DECLINE_FIXED = HEADER + 2;
const size_t GO_SIZE = HEADER;
// Sequence, from, to and count, then frame, advantage, ack and first: 26 bytes with the header.
// Each control adds two, so an input with three controls is 32 bytes long.
const size_t INPUT_FIXED = HEADER + 4 + 1 + 1 + 1 + 4 + 4 + 4 + 4;
const size_t CHECK_SIZE = HEADER + 4 + 8;
const size_t DESYNC_SIZE = HEADER + 4;
const size_t DROP_FIXED = HEADER + 1 + 4 + 1 + 1;
const size_t WATCH_SIZE = HEADER + 1;
const size_t FRAMES_FIXED = HEADER + 4 + 1;
const size_t WATCHED_SIZE = HEADER + 4;
// Raising one of these limits too far stops the build here. Starts are missing from the list
// because they have a larger bound of their own, packetstartmax().
static_assert(FRAMES_FIXED + 2 * PACKET_FRAMESSEND <= PACKET_MAX, "a frames packet fits");
static_assert(INPUT_FIXED + 2 * PACKET_INPUTS <= PACKET_MAX, "an input fits");
static_assert(DROP_FIXED + 2 * PACKET_DROPSEND <= PACKET_MAX, "a drop fits");
static_assert(DECLINE_FIXED + PACKET_WHYSIZE <= PACKET_MAX, "a decline fits");
static_assert(ROSTER_FIXED + PACKET_LEVELSHOWN + PACKET_WATCHERS * ROSTER_WATCHER <= PACKET_MAX,
              "a roster fits");
// A roster's slots are one bit each.
const uint32_t ROSTER_SLOTBITS = 0x0f;

// A game version: NUL-padded, with no control characters before its end.
bool readversion(CByteReader& r, char* out) {
    // out needs PACKET_VERSIONSIZE + 1 bytes: a version may fill the field to its last byte, and
    // the NUL is then added behind it.
    const uint8_t* field = r.take(PACKET_VERSIONSIZE);
    if (!field) return false;
    memcpy(out, field, PACKET_VERSIONSIZE);
    out[PACKET_VERSIONSIZE] = '\0';
    bool ended = false;
    for (int i = 0; i < PACKET_VERSIONSIZE; i++) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        // Once a NUL was seen, only NULs may follow: "1.2" with padding passes, while a NUL with a
        // "3" somewhere after it does not.
        if (ended && c) return false;
        if (!c)
            ended = true;
        else if (c < 32 || c > 126)
            return false;
    }
    return true;
}

// length printable characters, NUL-terminated into out.
bool readtext(CByteReader& r, char* out, size_t length) {
    // The caller has read length and checked it against the size of out, which must hold one byte
    // more for the NUL.
    const uint8_t* field = r.take(length);
    if (!field) return false;
    memcpy(out, field, length);
    out[length] = '\0';
    // Bytes from 128 up are refused whether char is signed or not: they come out either below the
    // space or above the tilde.
    for (size_t i = 0; i < length; i++)
        if (out[i] < ' ' || out[i] > '~') return false;
    return true;
}

void putversion(CByteWriter& w, const char* v) {
    // The zeroed array supplies the padding readversion() insists on. A version as long as the
    // field goes out without a NUL, and a longer one is cut.
    char version[PACKET_VERSIONSIZE] = {};
    memcpy(version, v, strnlen(v, PACKET_VERSIONSIZE));
    w.raw(version, PACKET_VERSIONSIZE);
}

// An empty string gives a field of zeros, which is what parseroster() demands in the rows past the
// last machine.
void putname(CByteWriter& w, const char* s) {
    char name[PACKET_NAMESIZE] = {};
    memcpy(name, s, strnlen(s, PACKET_NAMESIZE));
    w.raw(name, PACKET_NAMESIZE);
}

// One length byte and then the characters without a NUL, so most may not exceed 255. Nothing is
// filtered here: an unprintable character makes readtext() refuse the whole packet at the other
// end.
void puttext(CByteWriter& w, const char* s, size_t most) {
    const size_t n = strnlen(s, most);
    w.u8(static_cast<uint32_t>(n));
    w.raw(s, n);
}

// A name field, NUL-terminated into out: NUL-padded, but what it holds before its end
// is the session's to filter.
bool readname(CByteReader& r, char* out) {
    const uint8_t* field = r.take(PACKET_NAMESIZE);
    if (!field) return false;
    memcpy(out, field, PACKET_NAMESIZE);
    out[PACKET_NAMESIZE] = '\0';
    // The length up to the first NUL; the NUL written just above stops strlen when the name fills
    // the field. With "AB", a NUL and a "C", n is 2 and the loop refuses the "C".
    const size_t n = strlen(out);
    for (size_t i = n; i < PACKET_NAMESIZE; i++)
        if (out[i]) return false;
    return true;
}

// A roster: the receiver among the machines listed, every slot with one machine at most,
// nothing listed past the machines, the host's choice in range, and a watcher told its
// own line among the watchers listed (a player none).
CParseResult parseroster(CByteReader& r, size_t size, CPacket& p) {
    CRoster& t = p.roster;
    p.peerindex = static_cast<int32_t>(r.u8());
    // Kept twice, so that code reading p.machines need not know whether a welcome or a roster
    // brought it.
    t.machines = p.machines = static_cast<int32_t>(r.u8());
    if (t.machines < 2 || t.machines > PACKET_MACHINES ||
        ((p.peerindex < 1 || p.peerindex >= t.machines) && p.peerindex != PACKET_TOWATCHER))
        return PARSE_MALFORMED;
    // The slot bits taken by the rows read so far. If the first machine holds 0x03, a second with
    // 0x02 overlaps and is refused, while one with 0x04 passes and leaves 0x07 here.
    uint32_t all = 0;
    for (int i = 0; i < PACKET_MACHINES; i++) {
        if (!readname(r, t.names[i])) return PARSE_MALFORMED;
        const uint32_t slots = r.u8();
        t.slots[i] = static_cast<uint8_t>(slots);
        t.pings[i] = static_cast<uint16_t>(r.u16());
        if ((slots & ~ROSTER_SLOTBITS) || (slots & all)) return PARSE_MALFORMED;
        // Rows past the last machine still take up their place in the packet, which keeps the
        // fields behind them at fixed offsets, but they must be blank.
        if (i >= t.machines && (t.names[i][0] || slots || t.pings[i])) return PARSE_MALFORMED;
        all |= slots;
    }
    t.players = static_cast<int32_t>(r.u8());
    t.computers = static_cast<int32_t>(r.u8());
    t.mode = static_cast<int32_t>(r.u8());
    // A limit above the largest signed value turns negative in this cast and is caught by the test
    // for limit < 0 below.
    t.limit = static_cast<int32_t>(r.u32());
    // The length is compared with PACKET_LEVELSHOWN and with the packet's size before readtext()
    // copies that many bytes into t.level; the order of those tests matters.
    const size_t length = r.u8();
    if (t.players < 2 || t.players > PACKET_MACHINES || t.computers > t.players || t.limit < 0 ||
        length > PACKET_LEVELSHOWN || size < ROSTER_FIXED + length || !readtext(r, t.level, length))
        return PARSE_MALFORMED;
    t.mywatcher = static_cast<int32_t>(r.u8());
    t.watchers = static_cast<int32_t>(r.u8());
    // mywatcher counts from 0, so a roster sent to a watcher lists at least one. The size must now
    // match exactly, and the watcher count is bounded before the loop below fills the arrays.
    const bool towatcher = p.peerindex == PACKET_TOWATCHER;
    if (t.watchers > PACKET_WATCHERS ||
        size != ROSTER_FIXED + length + ROSTER_WATCHER * static_cast<size_t>(t.watchers) ||
        (towatcher ? t.mywatcher >= t.watchers : t.mywatcher != PACKET_NOWATCHER))
        return PARSE_MALFORMED;
    for (int i = 0; i < t.watchers; i++) {
        if (!readname(r, t.watchernames[i])) return PARSE_MALFORMED;
        t.watcherpings[i] = static_cast<uint16_t>(r.u16());
    }
    return PARSE_OK;
}

} // namespace

// The longest start packet. Both directions use it: parsepacket() as the bound for starts,
// encodepacket() as the room to reserve.
size_t packetstartmax() {
    return START_FIXED + PACKET_TERMSMAX;
}

// Rejects by size first, then by the leading letters, then by the rules of the kind. out may be
// null when only the verdict is wanted, and it is left untouched unless the result is PARSE_OK.
CParseResult parsepacket(const uint8_t* data, size_t size, CPacket* out) {
    // Only the two start kinds may be longer than PACKET_MAX. The null and length tests stand
    // before data[2] because that byte can be read only after them.
    if (size > PACKET_MAX && (size > packetstartmax() || !data || size < HEADER ||
                              (data[2] != PACKET_START && data[2] != PACKET_WATCHSTART)))
        return PARSE_OVERSIZED;
    if (!data || size < HEADER || data[0] != 'B' || data[1] != 'F') return PARSE_MALFORMED;
    CPacket p;
    p.kind = data[2];
    CByteReader r{data, size, HEADER};
    switch (p.kind) {
    case PACKET_HELLO:
        // A game from before names says its version alone: it is told that it differs.
        p.named = size == HELLO_SIZE;
        // The size alone tells the two forms of hello apart; a size that fits neither is refused
        // here, with named false.
        if ((size != HELLO_SIZE && size != HELLO_UNNAMED) || !readversion(r, p.version) ||
            (p.named && !readname(r, p.name)))
            return PARSE_MALFORMED;
        break;
    case PACKET_WELCOME:
        if (size != WELCOME_SIZE) return PARSE_MALFORMED;
        p.peerindex = static_cast<int32_t>(r.u8());
        p.machines = static_cast<int32_t>(r.u8());
        // An index is below the number of machines, as the host is number 0: index 1 of 2 is the
        // smallest welcome, and index 3 of 3 is refused.
        if (p.peerindex < 1 || p.peerindex >= PACKET_PEERS || p.machines <= p.peerindex ||
            p.machines > PACKET_PEERS)
            return PARSE_MALFORMED;
        break;
    case PACKET_REFUSE:
        if (size != REFUSE_SIZE) return PARSE_MALFORMED;
        p.reason = static_cast<int32_t>(r.u8());
        // The joiner picks its refusal text from an array by this number, so it must be in range
        // before it gets there.
        if (p.reason < REFUSE_VERSION || p.reason > REFUSE_BEGUN) return PARSE_MALFORMED;
        break;
    case PACKET_ROSTER: {
        if (size < ROSTER_FIXED) return PARSE_MALFORMED;
        const CParseResult result = parseroster(r, size, p);
        if (result != PARSE_OK) return result;
        break;
    }
    case PACKET_START:
    case PACKET_WATCHSTART:
        if (size < START_FIXED) return PARSE_MALFORMED;
        p.round = static_cast<int32_t>(r.u8());
        p.peerindex = static_cast<int32_t>(r.u8());
        // The terms end the packet; what they say is checked by the one who reads them.
        p.termsize = static_cast<int32_t>(size - START_FIXED);
        // A watcher is no peer of the match: its start names peer 0 and round 1.
        if (p.kind == PACKET_WATCHSTART
                ? p.peerindex != 0 || p.round != 1
                : p.round == 0 || p.peerindex < 1 || p.peerindex >= PACKET_PEERS)
            return PARSE_MALFORMED;
        // For a start longer than PACKET_MAX, the test on entry has already held termsize to
        // PACKET_TERMSMAX. A start with no terms at all passes here.
        r.raw(p.terms, static_cast<size_t>(p.termsize));
        break;
    case PACKET_READY:
        if (size != READY_SIZE) return PARSE_MALFORMED;
        p.round = static_cast<int32_t>(r.u8());
        // The host numbers its offers from 1 to 255 and keeps 0 for no offer, so an answer to
        // round 0 answers nothing.
        if (p.round == 0) return PARSE_MALFORMED;
        break;
    case PACKET_DECLINE: {
        if (size < DECLINE_FIXED) return PARSE_MALFORMED;
        p.round = static_cast<int32_t>(r.u8());
        const size_t length = r.u8();
        if (p.round == 0 || length > PACKET_WHYSIZE || size != DECLINE_FIXED + length ||
            !readtext(r, p.why, length))
            return PARSE_MALFORMED;
        break;
    }
    case PACKET_GO:
    case PACKET_RESULTS:
    case PACKET_AGAIN:
        if (size != GO_SIZE) return PARSE_MALFORMED;
        break;
    case PACKET_INPUT: {
        if (size < INPUT_FIXED) return PARSE_MALFORMED;
        CPacketInput& m = p.input;
        m.sequence = r.u32();
        m.from = static_cast<int32_t>(r.u8());
        m.to = static_cast<int32_t>(r.u8());
        m.count = static_cast<int32_t>(r.u8());
        // The count is bounded before the loop stores that many controls. A count of 0 is valid:
        // the packet then brings just its frame, advantage and ack.
        if (m.from >= PACKET_PEERS || m.to >= PACKET_PEERS || m.to == m.from ||
            m.count > PACKET_INPUTS)
            return PARSE_MALFORMED;
        if (size != INPUT_FIXED + 2 * static_cast<size_t>(m.count)) return PARSE_MALFORMED;
        m.frame = r.u32();
        // Signed numbers travel as their unsigned bit pattern: -1 is sent as 0xffffffff and
        // becomes -1 again here.
        m.advantage = static_cast<int32_t>(r.u32());
        m.ack = static_cast<int32_t>(r.u32());
        m.first = r.u32();
        for (int32_t i = 0; i < m.count; i++) {
            m.controls[i] = static_cast<uint16_t>(r.u16());
            // A single bit outside the mask refuses the whole packet, not just that control.
            if (m.controls[i] & ~PACKET_CONTROLMASK) return PARSE_MALFORMED;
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
        if (p.dropped < 1 || p.dropped >= PACKET_PEERS || p.count > PACKET_DROPSEND ||
            p.reason < 0 || p.reason >= PACKET_DROPWHYS ||
            static_cast<uint32_t>(p.count) > p.frame ||
            size != DROP_FIXED + 2 * static_cast<size_t>(p.count))
            return PARSE_MALFORMED;
        // controls[i] belongs to frame p.frame - p.count + i: with frame 100 and count 3 they are
        // those of 97, 98 and 99. A count above the frame would reach before frame 0, hence the
        // test above.
        for (int32_t i = 0; i < p.count; i++) {
            p.controls[i] = static_cast<uint16_t>(r.u16());
            if (p.controls[i] & ~PACKET_CONTROLMASK) return PARSE_MALFORMED;
        }
        break;
    }
    case PACKET_WATCH:
        if (size != WATCH_SIZE) return PARSE_MALFORMED;
        p.reason = static_cast<int32_t>(r.u8());
        // A differing version is no reason to watch; only a full match or one that has begun is
        // accepted.
        if (p.reason != REFUSE_FULL && p.reason != REFUSE_BEGUN) return PARSE_MALFORMED;
        break;
    case PACKET_FRAMES:
        if (size < FRAMES_FIXED) return PARSE_MALFORMED;
        p.frame = r.u32();
        p.count = static_cast<int32_t>(r.u8());
        // Unlike an input or a drop, a frames packet must carry at least one entry.
        if (p.count < 1 || p.count > PACKET_FRAMESSEND ||
            size != FRAMES_FIXED + 2 * static_cast<size_t>(p.count))
            return PARSE_MALFORMED;
        for (int32_t i = 0; i < p.count; i++) {
            p.controls[i] = static_cast<uint16_t>(r.u16());
            if (p.controls[i] & ~PACKET_CONTROLMASK) return PARSE_MALFORMED;
        }
        break;
    case PACKET_WATCHED:
        if (size != WATCHED_SIZE) return PARSE_MALFORMED;
        p.frame = r.u32();
        break;
    default:
        return PARSE_MALFORMED;
    }
    if (out) *out = p;
    return PARSE_OK;
}

// Allocates a new buffer on each call; a caller that sends often can keep one and use the other
// form.
std::vector<uint8_t> encodepacket(const CPacket& p) {
    std::vector<uint8_t> out;
    encodepacket(p, out);
    return out;
}

// Replaces what out held. Peer indexes, rounds and reasons are written as they stand, so a packet
// filled in wrongly is noticed only when the receiver's parsepacket() refuses it.
void encodepacket(const CPacket& p, std::vector<uint8_t>& out) {
    // Room for the largest packet up front: the buffer never grows while it is written.
    out.clear();
    out.reserve(p.kind == PACKET_START || p.kind == PACKET_WATCHSTART ? packetstartmax()
                                                                      : PACKET_MAX);
    CByteWriter w{&out};
    w.u8('B');
    w.u8('F');
    w.u8(static_cast<uint32_t>(p.kind));
    switch (p.kind) {
    case PACKET_HELLO:
        putversion(w, p.version);
        if (p.named) putname(w, p.name);
        break;
    case PACKET_WELCOME:
        w.u8(static_cast<uint32_t>(p.peerindex));
        w.u8(static_cast<uint32_t>(p.machines));
        break;
    case PACKET_REFUSE:
        w.u8(static_cast<uint32_t>(p.reason));
        break;
    case PACKET_ROSTER: {
        const CRoster& t = p.roster;
        w.u8(static_cast<uint32_t>(p.peerindex));
        w.u8(static_cast<uint32_t>(t.machines));
        for (int i = 0; i < PACKET_MACHINES; i++) {
            // What the roster holds past its machine count is not sent: those rows go out blank,
            // or the receiver would refuse the packet.
            const bool listed = i < t.machines;
            putname(w, listed ? t.names[i] : "");
            w.u8(listed ? t.slots[i] : 0);
            w.u16(listed ? t.pings[i] : 0);
        }
        w.u8(static_cast<uint32_t>(t.players));
        w.u8(static_cast<uint32_t>(t.computers));
        w.u8(static_cast<uint32_t>(t.mode));
        w.u32(static_cast<uint32_t>(t.limit));
        puttext(w, t.level, PACKET_LEVELSHOWN);
        // Bounds the reads from the watcher arrays. The count written is this one, not t.watchers,
        // so that it agrees with the lines that follow and with the size the parser expects.
        const int32_t watchers = t.watchers < 0                 ? 0
                                 : t.watchers > PACKET_WATCHERS ? PACKET_WATCHERS
                                                                : t.watchers;
        w.u8(static_cast<uint32_t>(t.mywatcher));
        w.u8(static_cast<uint32_t>(watchers));
        for (int i = 0; i < watchers; i++) {
            putname(w, t.watchernames[i]);
            w.u16(t.watcherpings[i]);
        }
        break;
    }
    case PACKET_START:
    case PACKET_WATCHSTART: {
        const int32_t size = p.termsize < 0                 ? 0
                             : p.termsize > PACKET_TERMSMAX ? PACKET_TERMSMAX
                                                            : p.termsize;
        w.u8(static_cast<uint32_t>(p.round));
        w.u8(static_cast<uint32_t>(p.peerindex));
        // No length is written, since the terms run to the packet's end: 40 bytes of terms make a
        // packet of 45, and the parser takes the 5 of START_FIXED off again.
        w.raw(p.terms, static_cast<size_t>(size));
        break;
    }
    case PACKET_READY:
        w.u8(static_cast<uint32_t>(p.round));
        break;
    case PACKET_DECLINE:
        w.u8(static_cast<uint32_t>(p.round));
        puttext(w, p.why, PACKET_WHYSIZE);
        break;
    case PACKET_GO:
    case PACKET_RESULTS:
    case PACKET_AGAIN:
        break;
    case PACKET_INPUT: {
        const CPacketInput& m = p.input;
        // A count over the limit keeps the first controls and loses the last; a negative one sends
        // none.
        const int32_t count = m.count < 0 ? 0 : m.count > PACKET_INPUTS ? PACKET_INPUTS : m.count;
        w.u32(m.sequence);
        w.u8(static_cast<uint32_t>(m.from));
        w.u8(static_cast<uint32_t>(m.to));
        w.u8(static_cast<uint32_t>(count));
        w.u32(m.frame);
        w.u32(static_cast<uint32_t>(m.advantage));
        w.u32(static_cast<uint32_t>(m.ack));
        w.u32(m.first);
        for (int32_t i = 0; i < count; i++)
            w.u16(m.controls[i]);
        break;
    }
    case PACKET_CHECK:
        w.u32(p.frame);
        w.u64(p.checksum);
        break;
    case PACKET_DESYNC:
        w.u32(p.frame);
        break;
    case PACKET_DROP: {
        // The receiver counts the controls back from the frame, so cutting them here would shift
        // them to other frames. The caller bounds the count beforehand, as dropmachine() does.
        const int32_t count = p.count < 0                 ? 0
                              : p.count > PACKET_DROPSEND ? PACKET_DROPSEND
                                                          : p.count;
        w.u8(static_cast<uint32_t>(p.dropped));
        w.u32(p.frame);
        w.u8(static_cast<uint32_t>(count));
        w.u8(static_cast<uint32_t>(p.reason));
        for (int32_t i = 0; i < count; i++)
            w.u16(p.controls[i]);
        break;
    }
    case PACKET_WATCH:
        w.u8(static_cast<uint32_t>(p.reason));
        break;
    case PACKET_FRAMES: {
        const int32_t count = p.count < 0                   ? 0
                              : p.count > PACKET_FRAMESSEND ? PACKET_FRAMESSEND
                                                            : p.count;
        w.u32(p.frame);
        w.u8(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; i++)
            w.u16(p.controls[i]);
        break;
    }
    case PACKET_WATCHED:
        w.u32(p.frame);
        break;
    default:
        // An unknown kind leaves just the header, which parsepacket() calls malformed.
        break;
    }
}

// Decides whether an input packet is taken, adding to exactly one counter when it is not.
// lastsequence belongs to one sender, starts at 0 and moves only when a packet is admitted, so the
// first number admitted is 1 or higher.
bool admitinput(const CPacket& p, int32_t sender, uint32_t* lastsequence, CPacketCounts* counts) {
    // The host passes the index of the connection the packet came by, so a joiner cannot send in
    // another's name. A joiner passes the packet's own from, as its packets all come through the
    // host.
    if (p.kind != PACKET_INPUT || p.input.from != sender) {
        counts->unknown++;
        return false;
    }
    // Packets overtaken on the way are refused like repeated ones: after 7, both 7 and 5 count as
    // replayed. Gaps are normal, because a sender numbers its packets to all machines in one row:
    // with three receivers, one of them may see 2, 5, 8.
    if (p.input.sequence <= *lastsequence) {
        counts->replayed++;
        return false;
    }
    // A number far ahead would make every honest packet after it look replayed.
    if (p.input.sequence - *lastsequence > PACKET_SEQUENCEJUMP) {
        // The subtraction cannot wrap, as only numbers above *lastsequence get this far. The
        // stored number stays as it was, so the next packet is measured against the last one
        // admitted.
        counts->outofrange++;
        return false;
    }
    *lastsequence = p.input.sequence;
    return true;
}
