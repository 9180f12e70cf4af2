#pragma once
// Global settings and top-level state. The table of settings below names each setting
// the player chooses: where it lives, its range, its options-page label and its key in
// the settings file. setdefaults() puts them to their start values at every start; the
// menu and the settings file change them through setsetting().

#include "core/playername.h"
#include "version.h"

#include <SDL.h>

class CMode;

#define BOPFRAY_TITLE "Bopfray " BOPFRAY_VERSION // the banner and window title

enum { GS_MENU = 0, GS_GAME = 1, GS_QUIT = 2 };

#define NUM_GAMEMODES 5
#define PLAYER_SLOTS 4 // players in a match at most, one to a slot

extern int numplayers;    // player slots in a match, 2..4
extern int numcpus;       // computer-driven slots, counted from the last slot backwards, 0..4
extern bool showfps;      // the match shows its frame-rate line; F1 toggles it
extern bool soundon;      // sound effects are played
extern bool mousecontrol; // the mouse buttons drive player slot 4
extern bool fullscreen;   // the video mode is full-screen
extern int volume;        // loudness of the sound effects, percent, 0..100 in steps of 10
extern bool musicon;      // music plays at the volume too, with the sound on
extern bool smartcpu;     // computer players steer with smartsteer (the "computer" line)
extern bool showmarkers;  // the slot number is shown above each player in a match
extern char playername[PLAYERNAME_SIZE + 1]; // this machine's name in online play
extern int gamestate;                        // GS_MENU, GS_GAME or GS_QUIT
extern Uint8* keystates; // the media library's per-key state, indexed by key code

extern CMode* gamemodes[NUM_GAMEMODES]; // the game modes in menu order, owned by the shell
extern CMode* currentmode;              // the mode the next match uses
extern int currentmodeindex;            // index of currentmode in gamemodes

// The rows of the settings table, in the order the settings file lists them.
enum {
    SET_PLAYERS,
    SET_COMPUTERS,
    SET_MODE,
    SET_LIMIT,
    SET_LEVEL,
    SET_SOUND,
    SET_VOLUME,
    SET_MUSIC,
    SET_MARKERS,
    SET_MOUSE,
    SET_FULLSCREEN,
    SET_SHOWFPS,
    SET_COMPUTER,
    SET_NAME,
    SET_COUNT
};

// How a setting is stored and written.
enum CSettingType {
    SETTING_ONOFF,  // a bool; the file and the menu say names[0] or names[1]
    SETTING_NUMBER, // an int from lo to hi in steps of step
    SETTING_CHOICE, // an int from lo to hi, each value with its name in names
    SETTING_LIMIT,  // the current mode's limit: only the values the mode offers
    SETTING_LEVEL,  // the level chosen in the level ring, by its file name
    SETTING_TEXT,   // a name typed by the player, at most PLAYERNAME_SIZE characters
};

// Marks a setting without a start value of its own: the modes and the level ring set it
// up when they are made.
#define SETTING_NOSTART (-1)

// One setting: one row of the table.
struct CSetting {
    const char* key;          // its name in the settings file
    CSettingType type;        // how it is stored
    bool* flag;               // where an on/off setting lives, or null
    int* number;              // where a number or a choice lives, or null
    int lo, hi, step;         // the values it takes
    int start;                // its value at every start, or SETTING_NOSTART
    const char* const* names; // the words of its values lo..hi, or null for digits
    const char* label;        // the words before its value on the options page, or null
    const char* unit;         // after a number on the options page ("%"), or ""
    void (*changed)();        // called when setsetting changed it, or null
    char* text = nullptr;     // where a text setting lives (PLAYERNAME_SIZE + 1 bytes), or null
    // A setting the game gained later: the file names it only away from its start
    // value, so that the file of a player who never chose it stays as it was.
    bool unsaidatstart = false;
};

extern const CSetting settingtable[SET_COUNT]; // every setting the player chooses

// The current value of an on/off, number or choice setting (an on/off one is 0 or 1).
int settingvalue(int id);
// Puts an on/off, number or choice setting to value, held within its range: the one
// place such a setting is written. True when the value changed.
bool setsetting(int id, int value);
// The next value of a setting one step up (direction 1) or down (-1), within its range;
// an on/off setting flips either way.
void stepsetting(int id, int direction);
// The word for a value of an on/off or choice setting, or null for a number.
const char* settingword(int id, int value);

// Puts a text setting to what filtername leaves of value; a value that leaves nothing
// changes nothing. True when the text changed.
bool settext(int id, const char* value);

// Puts every setting above (except keystates and the modes) to its start value.
void setdefaults();
