#include "shell/settings.h"

#include "platform/fsound.h"
#include "player/keybindings.h"
#include "player/smartsteer.h"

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

// The sound layer plays at the loudness the setting says.
static void volumechanged() {
    FSOUND_SetVolumePercent(volume);
}

// The mode pointer follows the mode's index; null until the modes are made.
static void modechanged() {
    currentmode = gamemodes[currentmodeindex];
}

constexpr CSetting settingtable[SET_COUNT] = {
    // key, type, flag, number, lo, hi, step, start, names, label, unit, changed
    {"players", SETTING_NUMBER, nullptr, &numplayers, 2, 4, 1, 2, nullptr, nullptr, "", nullptr},
    {"computers", SETTING_NUMBER, nullptr, &numcpus, 0, 4, 1, 0, nullptr, nullptr, "", nullptr},
    {"mode", SETTING_CHOICE, nullptr, &currentmodeindex, 0, NUM_GAMEMODES - 1, 1, SETTING_NOSTART,
     MODE_NAMES, nullptr, "", modechanged},
    {"limit", SETTING_LIMIT, nullptr, nullptr, 1, LIMIT_MAX, 1, SETTING_NOSTART, nullptr, nullptr,
     "", nullptr},
    {"level", SETTING_LEVEL, nullptr, nullptr, 0, 0, 0, SETTING_NOSTART, nullptr, nullptr, "",
     nullptr},
    {"sound", SETTING_ONOFF, &soundon, nullptr, 0, 1, 1, 1, ONOFF_NAMES, "sound", "", nullptr},
    {"volume", SETTING_NUMBER, nullptr, &volume, VOLUME_SILENT, VOLUME_FULL, VOLUME_STEP,
     VOLUME_FULL, nullptr, "volume", "%", volumechanged},
    {"markers", SETTING_ONOFF, &showmarkers, nullptr, 0, 1, 1, 0, ONOFF_NAMES, "markers", "",
     nullptr},
    {"mousecontrol", SETTING_ONOFF, &mousecontrol, nullptr, 0, 1, 1, 1, ONOFF_NAMES, "mousecontrol",
     "", nullptr},
    {"fullscreen", SETTING_ONOFF, &fullscreen, nullptr, 0, 1, 1, 0, ONOFF_NAMES, "fullscreen", "",
     nullptr},
    {"showfps", SETTING_ONOFF, &showfps, nullptr, 0, 1, 1, 0, ONOFF_NAMES, "show fps", "", nullptr},
    {"computer", SETTING_ONOFF, &smartcpu, nullptr, 0, 1, 1, 0, STEERING_NAMES, "computer:", "",
     nullptr},
};

// Each starts at its row's start value, so a test or tool that never calls setdefaults
// sees the same values as the game.
int numplayers = settingtable[SET_PLAYERS].start;     // changed through setsetting, the menu
int numcpus = settingtable[SET_COMPUTERS].start;      // changed through setsetting, the menu
bool showfps = settingtable[SET_SHOWFPS].start;       // also flipped by F1 in a match
bool soundon = settingtable[SET_SOUND].start;         // also off for a timed demo
bool mousecontrol = settingtable[SET_MOUSE].start;    // changed through setsetting
bool fullscreen = settingtable[SET_FULLSCREEN].start; // follows the screen the video layer got
int volume = settingtable[SET_VOLUME].start;          // changed through setsetting only
bool showmarkers = settingtable[SET_MARKERS].start;   // changed through setsetting only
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

void setdefaults() {
    for (int id = 0; id < SET_COUNT; id++)
        if (settingtable[id].start != SETTING_NOSTART) setsetting(id, settingtable[id].start);
    // The sound layer is told the loudness even when it did not change, since a mixer
    // opened since the last call starts at full loudness.
    volumechanged();
    gamestate = GS_MENU;
    setdefaultkeys();
}
