#include "shell/storedsettings.h"

#include "level/maplist.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/mode.h"
#include "modes/timemode.h"
#include "player/smartsteer.h"
#include "shell/settings.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

// Names of the game modes in the file, in menu order.
static const char* const MODE_NAMES[NUM_GAMEMODES] = {"frag", "time", "lives", "chicken",
                                                      "nolimit"};
// How many steps of a mode's limit are tried to reach a remembered one.
static const int LIMIT_SEARCH = 64;
// Volume steps the menu offers, percent.
static const int VOLUME_STEP = 10;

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

static bool readonoff(const char* text, int* out) {
    if (strcmp(text, "on") == 0) return *out = 1, true;
    if (strcmp(text, "off") == 0) return *out = 0, true;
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

    int slot = 0, action = 0;
    if (strcmp(name, "players") == 0) return readint(value, 2, 4, &out.players);
    if (strcmp(name, "computers") == 0) return readint(value, 0, 4, &out.computers);
    if (strcmp(name, "limit") == 0) return readint(value, 1, 1000000, &out.limit);
    if (strcmp(name, "volume") == 0) {
        int percent = 0;
        if (!readint(value, 0, 100, &percent) || percent % VOLUME_STEP != 0) return false;
        out.volume = percent;
        return true;
    }
    if (strcmp(name, "sound") == 0) return readonoff(value, &out.sound);
    if (strcmp(name, "markers") == 0) return readonoff(value, &out.markers);
    if (strcmp(name, "mousecontrol") == 0) return readonoff(value, &out.mouse);
    if (strcmp(name, "fullscreen") == 0) return readonoff(value, &out.fullscreen);
    if (strcmp(name, "showfps") == 0) return readonoff(value, &out.showfps);
    if (strcmp(name, "computer") == 0) {
        if (strcmp(value, "classic") == 0) return out.smart = 0, true;
        if (strcmp(value, "smart") == 0) return out.smart = 1, true;
        return false;
    }
    if (strcmp(name, "mode") == 0) {
        for (int m = 0; m < NUM_GAMEMODES; m++)
            if (strcmp(value, MODE_NAMES[m]) == 0) return out.mode = m, true;
        return false;
    }
    if (strcmp(name, "level") == 0) {
        // A plain file name of the maps folder: no path, nothing hidden.
        size_t n = strlen(value);
        if (n == 0 || n >= SETTINGS_LEVELMAX || strchr(value, '/') || value[0] == '.') return false;
        memcpy(out.level, value, n + 1);
        return true;
    }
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

void applysettings(CStoredSettings& s) {
    if (s.players >= 0) numplayers = s.players;
    if (s.computers >= 0) {
        // The menu lets the computer drive slots only with four players.
        if (s.computers == 0 || numplayers == 4)
            numcpus = s.computers;
        else
            countbad(s);
    }
    if (numcpus > 0 && numplayers != 4) numcpus = 0;
    if (s.mode >= 0 && gamemodes[s.mode]) {
        currentmodeindex = s.mode;
        currentmode = gamemodes[s.mode];
    }
    if (s.limit >= 0) {
        // Only a limit the menu can reach: step through the mode's own values.
        int32_t* limit = modelimit(currentmode);
        int32_t start = limit ? *limit : 0;
        int tries = 0;
        while (limit && *limit != s.limit && tries++ < LIMIT_SEARCH)
            currentmode->cyclelimit();
        if (!limit || *limit != s.limit) {
            if (limit) *limit = start;
            countbad(s);
        }
    }
    if (s.level[0]) {
        CMapListEntry* found = nullptr;
        CMapListEntry* e = maplist.root;
        for (int guard = 0; e && guard < 100000; guard++) {
            const char* slash = strrchr(e->filename, '/');
            if (strcmp(slash ? slash + 1 : e->filename, s.level) == 0) {
                found = e;
                break;
            }
            e = e->next;
            if (e == maplist.root) break;
        }
        if (found)
            maplist.current = found;
        else
            countbad(s);
    }
    if (s.volume >= 0) volume = s.volume;
    if (s.sound >= 0) soundon = s.sound;
    if (s.markers >= 0) showmarkers = s.markers;
    if (s.mouse >= 0) mousecontrol = s.mouse;
    if (s.fullscreen >= 0) fullscreen = s.fullscreen;
    if (s.showfps >= 0) showfps = s.showfps;
    if (s.smart >= 0) smartcpu = s.smart;
    applykeys(s);
}

static const char* onoff(bool v) {
    return v ? "on" : "off";
}

std::string settingstext() {
    char buf[512];
    std::string t = "# Bopfray's remembered settings; delete this file to forget them.\n";
    snprintf(buf, sizeof buf, "players = %d\ncomputers = %d\nmode = %s\n", numplayers, numcpus,
             MODE_NAMES[currentmodeindex >= 0 && currentmodeindex < NUM_GAMEMODES ? currentmodeindex
                                                                                  : 0]);
    t += buf;
    if (int32_t* limit = modelimit(currentmode)) {
        snprintf(buf, sizeof buf, "limit = %d\n", static_cast<int>(*limit));
        t += buf;
    }
    if (maplist.current && maplist.current->filename) {
        const char* slash = strrchr(maplist.current->filename, '/');
        snprintf(buf, sizeof buf, "level = %s\n", slash ? slash + 1 : maplist.current->filename);
        t += buf;
    }
    snprintf(buf, sizeof buf,
             "sound = %s\nvolume = %d\nmarkers = %s\nmousecontrol = %s\nfullscreen = %s\n"
             "showfps = %s\ncomputer = %s\n",
             onoff(soundon), volume, onoff(showmarkers), onoff(mousecontrol), onoff(fullscreen),
             onoff(showfps), smartcpu ? "smart" : "classic");
    t += buf;
    for (int s = 0; s < KEYBIND_SLOTS; s++)
        for (int a = 0; a < ACTION_COUNT; a++) {
            snprintf(buf, sizeof buf, "slot%d.%s = %s\n", s + 1, ACTION_NAMES[a],
                     SDL_GetKeyName(static_cast<SDLKey>(keybindings[s][a])));
            t += buf;
        }
    return t;
}
