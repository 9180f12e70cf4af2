#pragma once
// The settings file's contents: reading its lines, putting what they say into the
// settings, and the text that holds the current settings.

#include "core/keybindings.h"
#include "core/settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

#define SETTINGS_LINEMAX 255       // longest line read (bytes); longer ones are ignored
#define SETTINGS_FILEMAX (4 << 20) // bytes read at most from the file
#define SETTINGS_LEVELMAX 128      // bytes of a level name, the terminator included

// Marks a setting the file says nothing about.
#define STORED_NONE (-1)

// What a settings file holds, by row of the settings table; STORED_NONE (or an empty
// level or name, a key 0) where it says nothing.
struct CStoredSettings {
    CStoredSettings();
    int values[SET_COUNT]; // an on/off setting as 0 or 1, a choice as its index
    char level[SETTINGS_LEVELMAX] = "";
    char name[PLAYERNAME_SIZE + 1] = ""; // the player's name, "" when the file gives none
    int32_t keys[KEYBIND_SLOTS][ACTION_COUNT] = {};
    int badlines = 0; // lines ignored
    int firstbad = 0; // number of the first of them (1-based), 0 when none
};

// Reads the text of a settings file line by line; a line that is not understood is
// counted in badlines and changes nothing.
void parsesettings(const char* text, size_t size, CStoredSettings& out);
// Puts what was read into the settings, the modes, the level ring and the keys. Values
// that do not fit together (computers without four players, a key of two controls, a
// limit the mode does not offer, a level not found) are left out and counted as bad.
void applysettings(CStoredSettings& stored);
// The settings file's text for the current settings.
std::string settingstext();
