#include "match/matchsettings.h"

#include "core/settings.h"
#include "gfx/resources.h"
#include "modes/mode.h"
#include "player/steermemory.h"

#include <cstdio>
#include <cstring>

static_assert(NUM_GAMEMODES <= 255, "a mode index fits its byte");
static_assert(PLAYER_SLOTS <= 255, "a player count fits its byte");

namespace {

void put(std::vector<uint8_t>* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads forward through a byte string; any read past its end sets cut and reads 0.
struct CReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool cut = false;
    uint64_t get(int bytes) {
        if (cut || size - pos < static_cast<size_t>(bytes)) {
            cut = true;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; i++)
            v |= static_cast<uint64_t>(data[pos++]) << (8 * i);
        return v;
    }
    const uint8_t* take(size_t n) {
        if (cut || size - pos < n) {
            cut = true;
            return nullptr;
        }
        pos += n;
        return data + pos - n;
    }
};

bool printable(uint8_t c) {
    return c >= ' ' && c <= '~';
}

// A game version: printable characters, then NUL padding to the end of its field.
bool readversion(const uint8_t* field, char* out) {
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

void putname(const CMatchSettings& s, std::vector<uint8_t>* out) {
    const size_t n = strnlen(s.levelname, DEMO_LEVELNAMESIZE - 1);
    put(out, n, 1);
    out->insert(out->end(), s.levelname, s.levelname + n);
}

void puthashes(const CMatchSettings& s, std::vector<uint8_t>* out) {
    put(out, s.levelhash, 8);
    put(out, s.tilesethash, 8);
}

} // namespace

void encodematchsettings(const CMatchSettings& s, CSettingsOrder order, std::vector<uint8_t>* out) {
    char version[DEMO_VERSIONSIZE] = {};
    memcpy(version, s.gameversion, strnlen(s.gameversion, sizeof version));
    out->insert(out->end(), version, version + sizeof version);
    put(out, static_cast<uint32_t>(s.numplayers), 1);
    put(out, static_cast<uint32_t>(s.numcpus), 1);
    put(out, static_cast<uint32_t>(s.modeindex), 1);
    put(out, s.smartcpu ? 1 : 0, 1);
    put(out, static_cast<uint32_t>(s.limit), 4);
    put(out, static_cast<uint32_t>(s.winnertimer), 4);
    put(out, s.seed, 4);
    if (order == SETTINGS_NAMEFIRST) {
        putname(s, out);
        puthashes(s, out);
    } else {
        puthashes(s, out);
        putname(s, out);
    }
}

CSettingsRead decodematchsettings(const uint8_t* data, size_t size, CSettingsOrder order,
                                  CMatchSettings* out, size_t* used) {
    CReader r{data, size};
    CMatchSettings s;
    const uint8_t* version = r.take(DEMO_VERSIONSIZE);
    s.numplayers = static_cast<int32_t>(r.get(1));
    s.numcpus = static_cast<int32_t>(r.get(1));
    s.modeindex = static_cast<int32_t>(r.get(1));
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
    if (r.cut) return SETTINGS_CUTSHORT;
    if (!readversion(version, s.gameversion) || steering > 1) return SETTINGS_MALFORMED;
    for (size_t i = 0; i < namelength; i++)
        if (!printable(name[i])) return SETTINGS_MALFORMED;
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
    if (int32_t* limit = currentmode->limitfield()) *limit = s.limit;
    winnertimer = s.winnertimer;
}
