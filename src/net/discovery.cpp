/*
 * Turns local-network search requests and host answers into bytes and back, and bounds how often a
 * host answers. encoderequest and encodeanswer write what parsediscovery reads: magic, format
 * byte, then little-endian integers and length-prefixed texts. puttext cleans and cuts text with
 * printablecopy to the limits readtext enforces, so both sides must change together. These
 * functions keep no state. CDiscoveryLimiter does: allow counts answers within a window of one
 * second, over all and per address.
 */
#include "net/discovery.h"

#include <cstring>

namespace {

// The first byte 'B' (0x42) is never the first byte of an ENet packet to a host of fewer
// than 512 connections: its low bits would be a peer number of 0x200 or more.
const uint8_t MAGIC_REQUEST[4] = {'B', 'F', 'D', '?'};
const uint8_t MAGIC_ANSWER[4] = {'B', 'F', 'D', '!'};
const size_t MAGIC = 4;
// Magic 4, format 1, token 4 and three bytes for begun, machines and slots make 12. Four length
// bytes and texts of 16, 24, 48 and 24 characters bring the longest answer to exactly 128, so
// lengthening a text means raising DISCOVERY_MAX.
const size_t ANSWER_FIXED = MAGIC + 1 + 4 + 3;
static_assert(ANSWER_FIXED + 4 + DISCOVERY_VERSIONSIZE + DISCOVERY_NAMESIZE + DISCOVERY_LEVELSIZE +
                      DISCOVERY_MODESIZE <=
                  DISCOVERY_MAX,
              "the longest answer fits");

uint32_t readu32(const uint8_t* p) {
    // The top byte is widened first because shifting a promoted int by 24 could reach its sign
    // bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void putu32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One text of an answer: u8 length, at most most, then that many printable bytes.
bool readtext(const uint8_t*& p, const uint8_t* end, char* out, size_t most) {
    if (p >= end) return false;
    const size_t length = *p++;
    // Compares with the bytes left, so no pointer past end is formed; out needs most + 1 bytes for
    // the NUL.
    if (length > most || static_cast<size_t>(end - p) < length) return false;
    for (size_t i = 0; i < length; i++) {
        if (p[i] < ' ' || p[i] > '~') return false;
        out[i] = static_cast<char>(p[i]);
    }
    out[length] = '\0';
    p += length;
    return true;
}

void puttext(std::vector<uint8_t>& out, const char* text, size_t most) {
    char clean[DISCOVERY_MAX];
    printablecopy(text, clean, most + 1 < sizeof clean ? most + 1 : sizeof clean);
    const size_t length = strlen(clean);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), clean, clean + length);
}

} // namespace

void printablecopy(const char* text, char* out, size_t outsize) {
    if (outsize == 0) return;
    size_t n = 0;
    // One byte stays free for the NUL: an outsize of 3 takes two characters. Null text gives "".
    for (const char* c = text ? text : ""; *c && n + 1 < outsize; c++)
        out[n++] = *c >= ' ' && *c <= '~' ? *c : '?';
    out[n] = '\0';
}

CDiscoveryKind parsediscovery(const uint8_t* data, size_t size, uint32_t* token,
                              CDiscoveryAnswer* answer) {
    if (!data || size < MAGIC) return DISCOVERY_NONE;
    const bool request = memcmp(data, MAGIC_REQUEST, MAGIC) == 0;
    if (!request && memcmp(data, MAGIC_ANSWER, MAGIC) != 0) return DISCOVERY_NONE;
    // The magic has matched by now, so faults from here on are malformed rather than some other
    // packet's.
    if (size > DISCOVERY_MAX || size < MAGIC + 1 || data[MAGIC] != DISCOVERY_FORMAT)
        return DISCOVERY_MALFORMED;
    if (request) {
        if (size != DISCOVERY_REQUESTSIZE) return DISCOVERY_MALFORMED;
        if (token) *token = readu32(data + MAGIC + 1);
        return DISCOVERY_REQUEST;
    }
    if (size < ANSWER_FIXED) return DISCOVERY_MALFORMED;
    CDiscoveryAnswer a;
    a.token = readu32(data + MAGIC + 1);
    const uint8_t* p = data + MAGIC + 5;
    const uint8_t* end = data + size;
    if (p[0] > 1) return DISCOVERY_MALFORMED;
    a.begun = p[0] == 1;
    a.machines = p[1];
    a.slots = p[2];
    if (a.slots < 1 || a.slots > DISCOVERY_MACHINESMAX || a.machines < 1 || a.machines > a.slots)
        return DISCOVERY_MALFORMED;
    p += 3;
    if (!readtext(p, end, a.version, DISCOVERY_VERSIONSIZE) ||
        !readtext(p, end, a.name, DISCOVERY_NAMESIZE) ||
        !readtext(p, end, a.level, DISCOVERY_LEVELSIZE) ||
        !readtext(p, end, a.mode, DISCOVERY_MODESIZE) || p != end)
        return DISCOVERY_MALFORMED;
    // Written only after the whole datagram passed, so a malformed one leaves the caller's answer
    // untouched.
    if (answer) *answer = a;
    return DISCOVERY_ANSWER;
}

void encoderequest(uint32_t token, std::vector<uint8_t>& out) {
    out.assign(MAGIC_REQUEST, MAGIC_REQUEST + MAGIC);
    out.push_back(DISCOVERY_FORMAT);
    putu32(out, token);
}

void encodeanswer(const CDiscoveryAnswer& a, std::vector<uint8_t>& out) {
    out.assign(MAGIC_ANSWER, MAGIC_ANSWER + MAGIC);
    out.push_back(DISCOVERY_FORMAT);
    putu32(out, a.token);
    // Clamped to what the parser accepts: 20 machines of 40 slots go out as 16 of 16.
    const int slots = a.slots < 1                       ? 1
                      : a.slots > DISCOVERY_MACHINESMAX ? DISCOVERY_MACHINESMAX
                                                        : a.slots;
    const int machines = a.machines < 1 ? 1 : a.machines > slots ? slots : a.machines;
    out.push_back(a.begun ? 1 : 0);
    out.push_back(static_cast<uint8_t>(machines));
    out.push_back(static_cast<uint8_t>(slots));
    puttext(out, a.version, DISCOVERY_VERSIONSIZE);
    puttext(out, a.name, DISCOVERY_NAMESIZE);
    puttext(out, a.level, DISCOVERY_LEVELSIZE);
    puttext(out, a.mode, DISCOVERY_MODESIZE);
}

bool CDiscoveryLimiter::allow(uint32_t address, uint32_t nowms) {
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00 to 0x2E8 is 1000 ms, which
    // opens a new window.
    if (!started || nowms - windowstart >= 1000) {
        started = true;
        windowstart = nowms;
        answered = 0;
        used = 0;
    }
    if (answered >= DISCOVERY_ANSWERSPERSECOND) return false;
    int i = 0;
    while (i < used && addresses[i] != address)
        i++;
    if (i == used) {
        if (used == DISCOVERY_ADDRESSES) return false; // too many askers this second
        addresses[used] = address;
        counts[used++] = 0;
    }
    if (counts[i] >= DISCOVERY_PERADDRESS) return false;
    counts[i]++;
    answered++;
    return true;
}
