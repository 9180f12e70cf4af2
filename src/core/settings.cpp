#include "core/settings.h"

#include "core/keybindings.h"
#include "platform/fsound.h"
#include "platform/music.h"

#include <cstring>

static const char* const ONOFF_NAMES[2] = {"off", "on"};
static const char* const STEERING_NAMES[2] = {"classic", "smart"};
// Names of the game modes in the file, in menu order.
static const char* const MODE_NAMES[NUM_GAMEMODES] = {"frag", "time", "lives", "chicken",
                                                      "nolimit"};
// Loudness of the sound effects, percent: silence, one menu step, full.
static const int VOLUME_SILENT = 0;
static const int VOLUME_STEP = 10;
static const int VOLUME_FULL = 100;
// The highest limit a file may name; the modes offer far less.
static const int LIMIT_MAX = 1000000;
// A match needs at least two players.
static const int PLAYERS_FEWEST = 2;

// The sound layer plays at the loudness the setting says, the music too.
static void volumechanged() {
    FSOUND_SetVolumePercent(volume);
    setmusicvolume(volume);
}

// The mode pointer follows the mode's index; null until the modes are made.
static void modechanged() {
    currentmode = gamemodes[currentmodeindex];
}

// Rows of each kind, so that the table reads one setting a line.
static constexpr CSetting onoff(const char* key, bool* flag, bool start, const char* label,
                                const char* const* names = ONOFF_NAMES) {
    return {key, SETTING_ONOFF, flag, nullptr, 0, 1, 1, start, names, label, "", nullptr};
}
static constexpr CSetting number(const char* key, int* storage, int lo, int hi, int step, int start,
                                 const char* label = nullptr, const char* unit = "",
                                 void (*changed)() = nullptr) {
    return {key,  SETTING_NUMBER, nullptr, storage, lo,   hi,
            step, start,          nullptr, label,   unit, changed};
}
static constexpr CSetting choice(const char* key, int* storage, int count, const char* const* names,
                                 void (*changed)()) {
    return {key, SETTING_CHOICE,  nullptr, storage, 0,  count - 1,
            1,   SETTING_NOSTART, names,   nullptr, "", changed};
}
// A text setting, typed in place on the options page.
static constexpr CSetting text(const char* key, char* storage, const char* label) {
    CSetting row = {key, SETTING_TEXT,    nullptr, nullptr, 0,  0,
                    0,   SETTING_NOSTART, nullptr, label,   "", nullptr};
    row.text = storage;
    return row;
}

// A row the settings file leaves out at its start value.
static constexpr CSetting unsaidatstart(CSetting row) {
    row.unsaidatstart = true;
    return row;
}
// A setting kept by the modes or the level ring, read and written by the settings file.
static constexpr CSetting keptelsewhere(const char* key, CSettingType type, int lo, int hi) {
    return {key, type, nullptr, nullptr, lo, hi, 1, SETTING_NOSTART, nullptr, nullptr, "", nullptr};
}

constexpr CSetting settingtable[SET_COUNT] = {
    number("players", &numplayers, PLAYERS_FEWEST, PLAYER_SLOTS, 1, PLAYERS_FEWEST),
    number("computers", &numcpus, 0, PLAYER_SLOTS, 1, 0),
    choice("mode", &currentmodeindex, NUM_GAMEMODES, MODE_NAMES, modechanged),
    keptelsewhere("limit", SETTING_LIMIT, 1, LIMIT_MAX),
    keptelsewhere("level", SETTING_LEVEL, 0, 0),
    onoff("sound", &soundon, true, "sound"),
    number("volume", &volume, VOLUME_SILENT, VOLUME_FULL, VOLUME_STEP, VOLUME_FULL, "volume", "%",
           volumechanged),
    unsaidatstart(onoff("music", &musicon, false, "music")),
    onoff("markers", &showmarkers, false, "markers"),
    onoff("mousecontrol", &mousecontrol, true, "mousecontrol"),
    onoff("fullscreen", &fullscreen, false, "fullscreen"),
    onoff("showfps", &showfps, false, "show fps"),
    onoff("computer", &smartcpu, false, "computer:", STEERING_NAMES),
    text("name", playername, "name:"),
};

// Each starts at its row's start value, so that code which never calls setdefaults (a
// tool, a test) sees the game's start values. The menu, the settings file and the start
// values write them through setsetting.
int numplayers = settingtable[SET_PLAYERS].start;
int numcpus = settingtable[SET_COMPUTERS].start;
bool showfps = settingtable[SET_SHOWFPS].start; // also flipped by F1 in a match
bool soundon = settingtable[SET_SOUND].start;   // also off for a timed demo and the tools
bool mousecontrol = settingtable[SET_MOUSE].start;
bool fullscreen = settingtable[SET_FULLSCREEN].start; // follows the screen the video layer got
int volume = settingtable[SET_VOLUME].start;
bool musicon = settingtable[SET_MUSIC].start; // the menu follows it (and the sound switch)
bool showmarkers = settingtable[SET_MARKERS].start;
bool smartcpu = settingtable[SET_COMPUTER].start; // also set by a demo or online terms
char playername[PLAYERNAME_SIZE + 1] = "player";  // the login name from setdefaults on
int gamestate = GS_MENU;
Uint8* keystates = nullptr;

CMode* gamemodes[NUM_GAMEMODES] = {};
CMode* currentmode = nullptr;
int currentmodeindex = 0;

int settingvalue(int id) {
    const CSetting& s = settingtable[id];
    if (s.flag) return *s.flag ? 1 : 0;
    return s.number ? *s.number : 0;
}

bool setsetting(int id, int value) {
    const CSetting& s = settingtable[id];
    if (!s.flag && !s.number) return false;
    value = value < s.lo ? s.lo : value > s.hi ? s.hi : value;
    if (value == settingvalue(id)) return false;
    if (s.flag)
        *s.flag = value != 0;
    else
        *s.number = value;
    if (s.changed) s.changed();
    return true;
}

void stepsetting(int id, int direction) {
    const CSetting& s = settingtable[id];
    if (s.type == SETTING_ONOFF)
        setsetting(id, !settingvalue(id));
    else
        setsetting(id, settingvalue(id) + direction * s.step);
}

const char* settingword(int id, int value) {
    const CSetting& s = settingtable[id];
    if (!s.names || value < s.lo || value > s.hi) return nullptr;
    return s.names[value - s.lo];
}

bool settext(int id, const char* value) {
    const CSetting& s = settingtable[id];
    char filtered[PLAYERNAME_SIZE + 1];
    if (!s.text || !value || filtername(value, strlen(value), filtered) == 0) return false;
    if (strcmp(filtered, s.text) == 0) return false;
    memcpy(s.text, filtered, sizeof filtered);
    if (s.changed) s.changed();
    return true;
}

void setdefaults() {
    for (int id = 0; id < SET_COUNT; id++)
        if (settingtable[id].start != SETTING_NOSTART) setsetting(id, settingtable[id].start);
    defaultplayername(playername);
    // The sound layer is told the loudness even when it did not change, since a mixer
    // opened since the last call starts at full loudness.
    volumechanged();
    gamestate = GS_MENU;
    setdefaultkeys();
}
