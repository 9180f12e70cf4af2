#pragma once
// Where the game's data folder is. It is chosen once at start-up, before anything reads
// a file: --datadir, then BOPFRAY_DATA, then the working directory when it holds the
// data (the way the game has always been started), then the installed data folder.

#include <string>

enum {
    DATADIR_CHOSEN, // folder holds the data, or was named by the player
    DATADIR_NONE,   // no data anywhere: the game runs in the working directory
    DATADIR_BAD,    // the folder the player named is missing or not a folder
};

struct CDataDirChoice {
    int result = DATADIR_NONE;
    std::string folder;  // the folder the game runs in
    std::string message; // the line for standard error, empty when there is nothing to say
};

// True when folder holds the game data: its gfx/, sfx/ and maps/ folders.
bool holdsgamedata(const std::string& folder);

// Picks the data folder from the --datadir value and the BOPFRAY_DATA value (null or
// an empty variable count as not given), the working directory and the installed
// data folder (empty when unknown). Looks at the file system, changes nothing.
CDataDirChoice choosedatadir(const char* optiondir, const char* envdir, const std::string& workdir,
                             const std::string& installeddir);

// The installed data folder of the running binary, found from the binary's own path
// so that a staged or moved install works; empty when that path is unknown.
std::string installeddatadir();

// Chooses the data folder for this run, prints the choice's message on standard
// error and changes into the folder. Returns 2 (a usage error, nothing opened) or 0;
// *moved tells whether the working directory changed.
int enterdatadir(const char* optiondir, bool* moved);
