/*
 * Turns a match's settings into bytes and back, then judges and applies them. Decoding asks only
 * whether the bytes are well formed; checkmatchsettings asks whether this game can play such a
 * match, and applymatchsettings relies on that answer when it indexes gamemodes. The encoder and
 * decoder walk the fields in the same order, so a change to one needs the same change in the other
 * and in SETTINGS_FIXEDSIZE.
 */
#include "match/matchsettings.h"

#include "core/settings.h"
#include "gfx/resources.h"
#include "modes/mode.h"
#include "platform/bytes.h"
#include "player/steermemory.h"

#include <cstdio>
#include <cstring>

static_assert(NUM_GAMEMODES <= 255, "a mode index fits its byte");
static_assert(PLAYER_SLOTS <= 255, "a player count fits its byte");

namespace {

bool printable(uint8_t c) {
    return c >= ' ' && c <= '~';
}

// A game version: printable characters, then NUL padding to the end of its field.
bool readversion(const uint8_t* field, char* out) {
    // After the first NUL every later byte must be NUL too: "1.10" has to be followed by twelve. A
    // field with 16 printable characters and no NUL also passes, as out has room for one more
    // byte.
    bool ended = false;
    for (int i = 0; i < DEMO_VERSIONSIZE; i++) {
        if (ended && field[i]) return false;
        if (!field[i])
            ended = true;
        else if (!printable(field[i]))
            return false;
    }
    memcpy(out, field, DEMO_VERSIONSIZE);
    out[DEMO_VERSIONSIZE] = '\0';
    return true;
}

void putname(const CMatchSettings& s, CByteWriter& w) {
    // Stops at 255 characters, so the length fits its byte even if levelname holds no NUL.
    const size_t n = strnlen(s.levelname, DEMO_LEVELNAMESIZE - 1);
    w.u8(static_cast<uint32_t>(n));
    w.raw(s.levelname, n);
}

void puthashes(const CMatchSettings& s, CByteWriter& w) {
    w.u64(s.levelhash);
    w.u64(s.tilesethash);
}

} // namespace

void encodematchsettings(const CMatchSettings& s, CSettingsOrder order, std::vector<uint8_t>* out) {
    // Zeroed first, so a short version is followed by the padding that readversion insists on.
    char version[DEMO_VERSIONSIZE] = {};
    memcpy(version, s.gameversion, strnlen(s.gameversion, sizeof version));
    CByteWriter w{out};
    w.raw(version, sizeof version);
    w.u8(static_cast<uint32_t>(s.numplayers));
    w.u8(static_cast<uint32_t>(s.numcpus));
    w.u8(static_cast<uint32_t>(s.modeindex));
    w.u8(s.smartcpu ? 1 : 0);
    w.u32(static_cast<uint32_t>(s.limit));
    w.u32(static_cast<uint32_t>(s.winnertimer));
    w.u32(s.seed);
    if (order == SETTINGS_NAMEFIRST) {
        putname(s, w);
        puthashes(s, w);
    } else {
        puthashes(s, w);
        putname(s, w);
    }
}

CSettingsRead decodematchsettings(const uint8_t* data, size_t size, CSettingsOrder order,
                                  CMatchSettings* out, size_t* used) {
    CByteReader r{data, size};
    CMatchSettings s;
    const uint8_t* version = r.take(DEMO_VERSIONSIZE);
    s.numplayers = static_cast<int32_t>(r.get(1));
    s.numcpus = static_cast<int32_t>(r.get(1));
    s.modeindex = static_cast<int32_t>(r.get(1));
    // Kept as read, so that a 2 can be refused below instead of passing as classic steering.
    const uint64_t steering = r.get(1);
    s.smartcpu = steering == 1;
    s.limit = static_cast<int32_t>(r.get(4));
    s.winnertimer = static_cast<int32_t>(r.get(4));
    s.seed = static_cast<uint32_t>(r.get(4));
    const uint8_t* name = nullptr;
    size_t namelength = 0;
    auto readname = [&] {
        namelength = static_cast<size_t>(r.get(1));
        name = r.take(namelength);
    };
    auto readhashes = [&] {
        s.levelhash = r.get(8);
        s.tilesethash = r.get(8);
    };
    if (order == SETTINGS_NAMEFIRST) {
        readname();
        readhashes();
    } else {
        readhashes();
        readname();
    }
    // One test covers all the reads above, and must come before version and name are looked into.
    if (r.cut) return SETTINGS_CUTSHORT;
    if (!readversion(version, s.gameversion) || steering > 1) return SETTINGS_MALFORMED;
    for (size_t i = 0; i < namelength; i++)
        if (!printable(name[i])) return SETTINGS_MALFORMED;
    // The length came from one byte, so at most 255 characters land in the zeroed field and its
    // last byte stays NUL.
    memcpy(s.levelname, name, namelength);
    *out = s;
    *used = r.pos;
    return SETTINGS_READ;
}

unsigned checkmatchsettings(const CMatchSettings& s) {
    unsigned faults = 0;
    if (strncmp(s.gameversion, DEMO_GAMEVERSION, sizeof s.gameversion) != 0)
        faults |= SETTINGS_OTHERGAME;
    const size_t namelength = strnlen(s.levelname, sizeof s.levelname);
    // The menu gives slots to the computer only in a match of four, from the last back.
    const bool computersfit = s.numcpus == 0 || s.numplayers == PLAYER_SLOTS;
    // Four players with four computers pass; three players with one computer do not.
    if (s.numplayers < 2 || s.numplayers > PLAYER_SLOTS || s.numcpus < 0 ||
        s.numcpus > PLAYER_SLOTS || !computersfit || s.modeindex < 0 ||
        s.modeindex >= NUM_GAMEMODES || s.limit < 0 || s.winnertimer < 0 || namelength == 0 ||
        namelength == sizeof s.levelname)
        faults |= SETTINGS_OUTOFRANGE;
    return faults;
}

void applymatchsettings(const CMatchSettings& s) {
    numplayers = s.numplayers;
    numcpus = s.numcpus;
    smartcpu = s.smartcpu;
    currentmodeindex = s.modeindex;
    currentmode = gamemodes[s.modeindex];
    // The mode must already be chosen here; one whose limitfield is null drops the record's limit.
    if (int32_t* limit = currentmode->limitfield()) *limit = s.limit;
    winnertimer = s.winnertimer;
}
