#pragma once
// Remembered settings, only for players who ask for them: when the settings file
// exists the game reads it at start-up and writes it back whenever a menu setting
// changes. Without the file nothing is read or written.

#include <string>

// $XDG_CONFIG_HOME/bopfray/bopfray.conf, or ~/.config/bopfray/bopfray.conf; "" when
// neither variable gives an absolute folder.
std::string settingspath();
// Writes text to path through a temporary file in the same folder and a rename, so
// the file is always either the old or the new one. A path that is a symbolic link to
// a plain file is written through: the link stays and its target is replaced so.
// True on success.
bool writesettingsatomically(const std::string& path, const std::string& text);

// Start-up: with create (--remember) makes the file when it is missing, or says in the
// log that there is nowhere to keep it; then, when the file exists, reads and applies
// it and keeps it up to date from then on. One warning on stderr when lines were ignored.
void loadsettingsfile(bool create);
// Writes the file when it is in use and the settings differ from what it holds.
void savesettingsifchanged();
// Whether this run keeps a settings file.
bool rememberingsettings();
