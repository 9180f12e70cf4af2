#pragma once
// The settings a match is a function of, besides its controls: game version, players,
// computers, steering, mode, limit, winner countdown, seed, level and tile types. Demo
// files and the online start carry this one record, written, read and checked here.
//
// Bytes, little-endian: the game version, 16 bytes NUL-padded; u8 players, u8 computer
// players, u8 mode, u8 steering (0 classic, 1 smart); i32 mode limit; i32 winner-text
// countdown; u32 seed; then the level and the hashes in the order of the container: u8
// length and the level's path, u64 hash of the level file, u64 hash of the tile-type file.

#include <cstddef>
#include <cstdint>
#include <vector>

#define DEMO_GAMEVERSION "1.10"
#define DEMO_VERSIONSIZE 16    // bytes of the game-version field
#define DEMO_LEVELNAMESIZE 256 // bytes of the level path, its NUL included

struct CMatchSettings {
    char gameversion[DEMO_VERSIONSIZE + 1] = {};
    int32_t numplayers = 0;
    int32_t numcpus = 0;   // the computer drives the last numcpus slots
    int32_t modeindex = 0; // into gamemodes
    bool smartcpu = false; // the computer players' steering: smart or classic
    int32_t limit = 0;     // the mode's limit; 0 for a mode without one
    int32_t winnertimer = 0;
    uint32_t seed = 0;
    char levelname[DEMO_LEVELNAMESIZE] = {}; // the level's path as the level ring holds it
    uint64_t levelhash = 0;
    uint64_t tilesethash = 0;
};

// Bytes of a record with an empty level path: the version, four bytes, three 32-bit
// fields, two hashes and the path's length.
#define SETTINGS_FIXEDSIZE (DEMO_VERSIONSIZE + 4 + 3 * 4 + 2 * 8 + 1)

// Where the level's path sits: a demo writes it before the two hashes, the online start
// after them, at the end of its packet.
enum CSettingsOrder { SETTINGS_NAMEFIRST, SETTINGS_HASHESFIRST };

// Appends the record's bytes to out.
void encodematchsettings(const CMatchSettings& s, CSettingsOrder order, std::vector<uint8_t>* out);

// What reading a record's bytes came to.
enum CSettingsRead {
    SETTINGS_READ = 0,  // the record is filled and *used holds the bytes it took
    SETTINGS_CUTSHORT,  // the bytes end inside the record
    SETTINGS_MALFORMED, // a field that is no text, or a steering that does not exist
};
// Reads a record from the start of data, leaving out alone on a refusal. It takes only
// whole, well-formed bytes (text fields printable and NUL-free, so writing the record
// gives the same bytes back); whether a match can have its values is checkmatchsettings'
// to say.
CSettingsRead decodematchsettings(const uint8_t* data, size_t size, CSettingsOrder order,
                                  CMatchSettings* out, size_t* used);

// What checkmatchsettings finds wrong with a record, as bits of its answer.
enum CSettingsFault {
    SETTINGS_OTHERGAME = 1,  // made by another version of the game
    SETTINGS_OUTOFRANGE = 2, // values no match of this game can have
};
// The faults of a record, 0 when this game can play a match with it: its own version,
// 2 to 4 players, computers only with 4 players (as the menu hands out slots), a mode
// that exists, no negative limit or countdown, a level path that is not empty and ends
// inside its field.
unsigned checkmatchsettings(const CMatchSettings& s);

// The record of the current settings comes from makematchsettings (demorecord.h), which
// reads the level file for its hash.

// Puts the record's players, computers, steering, mode, limit and winner countdown into
// the settings; the level and the seed are for the caller to check and use. The record
// has passed checkmatchsettings.
void applymatchsettings(const CMatchSettings& s);
