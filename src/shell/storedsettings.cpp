#include "shell/storedsettings.h"

#include "core/settings.h"
#include "gfx/resources.h"
#include "level/maplist.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/mode.h"
#include "modes/timemode.h"
#include "player/steermemory.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

// How many steps of a mode's limit are tried to reach a remembered one.
static const int LIMIT_SEARCH = 64;

CStoredSettings::CStoredSettings() {
    for (int& v : values)
        v = STORED_NONE;
}

// Blanks around names and values; a carriage return too, for files saved with CRLF.
static bool spaceortab(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A whole decimal number in [lo, hi].
static bool readint(const char* text, int lo, int hi, int* out) {
    if (!*text) return false;
    long value = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > hi) return false;
    }
    if (value < lo) return false;
    *out = static_cast<int>(value);
    return true;
}

// One of the words of an on/off or choice setting: its value.
static bool readword(const CSetting& row, const char* text, int* out) {
    for (int v = row.lo; v <= row.hi; v++)
        if (strcmp(text, row.names[v - row.lo]) == 0) return *out = v, true;
    return false;
}

// The value of a line for one row of the settings table.
static bool readvalue(int id, const char* value, CStoredSettings& out) {
    const CSetting& row = settingtable[id];
    int* slot = &out.values[id];
    switch (row.type) {
    case SETTING_ONOFF:
    case SETTING_CHOICE:
        return readword(row, value, slot);
    case SETTING_NUMBER: {
        int number = 0;
        if (!readint(value, row.lo, row.hi, &number) || (number - row.lo) % row.step != 0)
            return false;
        *slot = number;
        return true;
    }
    case SETTING_LIMIT:
        return readint(value, row.lo, row.hi, slot);
    case SETTING_LEVEL: {
        // A plain file name of the maps folder: no path, nothing hidden.
        size_t n = strlen(value);
        if (n == 0 || n >= SETTINGS_LEVELMAX || strchr(value, '/') || value[0] == '.') return false;
        memcpy(out.level, value, n + 1);
        return true;
    }
    case SETTING_TEXT: {
        // A name as it could have been typed: nothing the filter would change.
        const size_t n = strlen(value);
        char name[PLAYERNAME_SIZE + 1];
        if (n == 0 || n > PLAYERNAME_SIZE || filtername(value, n, name) != n) return false;
        memcpy(out.name, name, n + 1);
        return true;
    }
    }
    return false;
}

// "slotN.action": the slot (0-based) and the action.
static bool readkeyname(const char* name, int* slot, int* action) {
    if (strncmp(name, "slot", 4) != 0 || name[4] < '1' || name[4] > '4' || name[5] != '.')
        return false;
    for (int a = 0; a < ACTION_COUNT; a++)
        if (strcmp(name + 6, ACTION_NAMES[a]) == 0) {
            *slot = name[4] - '1';
            *action = a;
            return true;
        }
    return false;
}

// One line without its newline, NUL-terminated; false when it is not understood.
static bool parseline(char* line, CStoredSettings& out) {
    char* p = line;
    while (spaceortab(*p))
        p++;
    if (*p == '\0' || *p == '#') return true;
    char* eq = strchr(p, '=');
    if (!eq) return false;
    char* nameend = eq;
    while (nameend > p && spaceortab(nameend[-1]))
        nameend--;
    *nameend = '\0';
    char* value = eq + 1;
    while (spaceortab(*value))
        value++;
    char* end = value + strlen(value);
    while (end > value && spaceortab(end[-1]))
        end--;
    *end = '\0';
    const char* name = p;

    for (int id = 0; id < SET_COUNT; id++)
        if (strcmp(name, settingtable[id].key) == 0) return readvalue(id, value, out);
    int slot = 0, action = 0;
    if (readkeyname(name, &slot, &action)) {
        SDLKey key = keybyname(value);
        if (key == SDLK_UNKNOWN || keyreserved(key)) return false;
        out.keys[slot][action] = key;
        return true;
    }
    return false;
}

void parsesettings(const char* text, size_t size, CStoredSettings& out) {
    char line[SETTINGS_LINEMAX + 1];
    size_t pos = 0;
    int number = 0;
    while (pos < size) {
        number++;
        const char* start = text + pos;
        const void* nl = memchr(start, '\n', size - pos);
        size_t len = nl ? static_cast<const char*>(nl) - start : size - pos;
        pos += len + (nl ? 1 : 0);
        bool ok = len <= SETTINGS_LINEMAX;
        // Only printable ASCII and tabs: key names and level names need no more, and a
        // NUL or a stray byte of another encoding makes the line unreadable.
        for (size_t i = 0; ok && i < len; i++) {
            unsigned char c = static_cast<unsigned char>(start[i]);
            if ((c < 0x20 && c != '\t' && c != '\r') || c >= 0x7f) ok = false;
        }
        if (ok) {
            memcpy(line, start, len);
            line[len] = '\0';
            ok = parseline(line, out);
        }
        if (!ok) {
            out.badlines++;
            if (!out.firstbad) out.firstbad = number;
        }
    }
}

static void countbad(CStoredSettings& s) {
    s.badlines++;
}

static int32_t* modelimit(CMode* mode) {
    if (auto* m = dynamic_cast<CModeFrag*>(mode)) return &m->limit;
    if (auto* m = dynamic_cast<CModeTime*>(mode)) return &m->limit;
    if (auto* m = dynamic_cast<CModeLives*>(mode)) return &m->limit;
    if (auto* m = dynamic_cast<CModeChicken*>(mode)) return &m->limit;
    return nullptr;
}

// The keys the file gives, each unless it would leave one key on two controls.
static void applykeys(CStoredSettings& s) {
    bool given[KEYBIND_SLOTS][ACTION_COUNT];
    int32_t table[KEYBIND_SLOTS][ACTION_COUNT];
    for (int i = 0; i < KEYBIND_SLOTS; i++)
        for (int a = 0; a < ACTION_COUNT; a++) {
            given[i][a] = s.keys[i][a] != 0;
            table[i][a] = given[i][a] ? s.keys[i][a] : keybindings[i][a];
        }
    // Drop a given key that another control also has, the later control first, until
    // every key is on one control; the bindings in effect are unique, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = KEYBIND_SLOTS * ACTION_COUNT - 1; i >= 0 && !changed; i--) {
            int si = i / ACTION_COUNT, ai = i % ACTION_COUNT;
            if (!given[si][ai]) continue;
            for (int j = 0; j < KEYBIND_SLOTS * ACTION_COUNT; j++) {
                if (j == i || table[j / ACTION_COUNT][j % ACTION_COUNT] != table[si][ai]) continue;
                given[si][ai] = false;
                table[si][ai] = keybindings[si][ai];
                countbad(s);
                changed = true;
                break;
            }
        }
    }
    memcpy(keybindings, table, sizeof table);
}

// Chooses the level of the ring whose file has this name; false when none has.
static bool chooselevel(const char* name) {
    CMapListEntry* e = maplist.root;
    for (int guard = 0; e && guard < 100000; guard++) {
        const char* slash = strrchr(e->filename, '/');
        if (strcmp(slash ? slash + 1 : e->filename, name) == 0) {
            maplist.current = e;
            return true;
        }
        e = e->next;
        if (e == maplist.root) break;
    }
    return false;
}

// Sets the current mode's limit to one the menu can reach by stepping through the
// mode's own values; false (and the limit as it was) when there is none such.
static bool chooselimit(int value) {
    int32_t* limit = modelimit(currentmode);
    if (!limit) return false;
    int32_t start = *limit;
    for (int tries = 0; *limit != value && tries < LIMIT_SEARCH; tries++)
        currentmode->cyclelimit();
    if (*limit == value) return true;
    *limit = start;
    return false;
}

void applysettings(CStoredSettings& s) {
    for (int id = 0; id < SET_COUNT; id++) {
        const int value = s.values[id];
        const bool given = id == SET_LEVEL  ? s.level[0] != '\0'
                           : id == SET_NAME ? s.name[0] != '\0'
                                            : value != STORED_NONE;
        if (given) {
            switch (settingtable[id].type) {
            case SETTING_LIMIT:
                if (!chooselimit(value)) countbad(s);
                break;
            case SETTING_LEVEL:
                if (!chooselevel(s.level)) countbad(s);
                break;
            case SETTING_TEXT:
                settext(id, s.name);
                break;
            default:
                // The menu lets the computer drive slots only with four players.
                if (id == SET_COMPUTERS && value != 0 && numplayers != PLAYER_SLOTS)
                    countbad(s);
                else if (id != SET_MODE || gamemodes[value])
                    setsetting(id, value);
                break;
            }
        }
        // Players given without computers still leave the computers only with four.
        if (id == SET_COMPUTERS && numcpus > 0 && numplayers != PLAYER_SLOTS)
            setsetting(SET_COMPUTERS, 0);
    }
    applykeys(s);
}

// The value of one row of the settings table as its line says it, or "" when the row
// has nothing to say (no limit in a mode without one, no level ring).
static std::string valuetext(int id) {
    char buf[16] = ""; // a number's digits
    const CSetting& row = settingtable[id];
    switch (row.type) {
    case SETTING_ONOFF:
    case SETTING_CHOICE: {
        const char* word = settingword(id, settingvalue(id));
        return word ? word : row.names[0];
    }
    case SETTING_NUMBER:
        snprintf(buf, sizeof buf, "%d", settingvalue(id));
        break;
    case SETTING_LIMIT:
        if (int32_t* limit = modelimit(currentmode))
            snprintf(buf, sizeof buf, "%d", static_cast<int>(*limit));
        break;
    case SETTING_LEVEL:
        if (maplist.current && maplist.current->filename) {
            const char* slash = strrchr(maplist.current->filename, '/');
            return slash ? slash + 1 : maplist.current->filename;
        }
        break;
    case SETTING_TEXT: {
        // The login's own name is not written: a file from before names were kept, or
        // one taken to another login, stays as it is and names its player anew.
        char login[PLAYERNAME_SIZE + 1];
        defaultplayername(login);
        if (row.text && strcmp(row.text, login) != 0) return row.text;
        break;
    }
    }
    return buf;
}

std::string settingstext() {
    char buf[512];
    std::string t = "# Bopfray's remembered settings; delete this file to forget them.\n";
    for (int id = 0; id < SET_COUNT; id++) {
        const std::string value = valuetext(id);
        const CSetting& row = settingtable[id];
        if (row.unsaidatstart && settingvalue(id) == row.start) continue;
        if (!value.empty()) t += std::string(settingtable[id].key) + " = " + value + "\n";
    }
    for (int s = 0; s < KEYBIND_SLOTS; s++)
        for (int a = 0; a < ACTION_COUNT; a++) {
            snprintf(buf, sizeof buf, "slot%d.%s = %s\n", s + 1, ACTION_NAMES[a],
                     SDL_GetKeyName(static_cast<SDLKey>(keybindings[s][a])));
            t += buf;
        }
    return t;
}
