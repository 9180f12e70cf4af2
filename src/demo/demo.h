#pragma once
// Demo files: everything a match is a function of (settings, level, seed and the
// controls of every frame) plus the checksums a replay must reach.
//
// Layout, little-endian: the magic "BFYDEMO" and byte 26; u16 format version; the match's
// settings (matchsettings.h), the level's path before its two hashes; u32 frames; u32 length of
// the controls; the controls as runs (u16 record, then the run length as a base-128 varint,
// lowest 7 bits first); u64 final checksum; u32 blocks and one u64 checksum after every
// DEMO_BLOCK_FRAMES frames; u64 hash of every byte before it.

#include "match/controls.h"
#include "match/matchsettings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#define DEMO_FORMAT 1 // the layout above; a reader refuses any other
#define DEMO_BLOCK_FRAMES 1000
// A day at the match's 62.5 frames a second: no real match is longer.
#define DEMO_MAX_FRAMES 5400000u
#define DEMO_MAX_BYTES (64u << 20) // a larger file is not read at all
#define DEMO_ERRORSIZE 512         // bytes of a refusal line
#define DEMO_PATHSIZE 1024         // bytes of a demo file's path, its NUL included
#define DEMO_MAX_NUMBERED 10000    // numbered names tried for a new demo before giving up

struct CDemo {
    CMatchSettings settings;            // settings, level and seed of the match
    std::vector<CFrameControls> frames; // one record per frame
    uint64_t finalchecksum = 0;         // after the last frame
    std::vector<uint64_t> blocks;       // after frame DEMO_BLOCK_FRAMES * (i + 1)
};

// FNV-1a, 64 bits, of a byte string.
uint64_t hashbytes(const uint8_t* data, size_t size);
// The hash of a whole file's bytes; false when it cannot be read.
bool hashfile(const char* path, uint64_t* hash);

// The file's bytes for a demo.
std::vector<uint8_t> encodedemo(const CDemo& demo);
// Reads a demo from bytes. On a refusal returns false with the reason in why, a phrase
// that follows "demo NAME " (for example "is cut short").
bool decodedemo(const uint8_t* data, size_t size, CDemo* demo, char* why, size_t whysize);

// Reads a demo file; on a refusal returns false with the whole line in error.
bool loaddemo(const char* path, CDemo* demo, char* error, size_t errorsize);
// Writes a demo file, replacing any file of that name only once the whole demo is on the
// disk; on a failure returns false with the whole line in error, and path is untouched.
bool savedemo(const char* path, const CDemo& demo, char* error, size_t errorsize);
// Writes a demo under the first free name of path's numbered names from the first-th on
// (see numberedpath), never over an existing file and never left part-written. The
// number used, with the name in chosen; 0 on a failure, with the whole line in error.
int savenewdemo(const char* path, int first, const CDemo& demo, char* chosen, size_t chosensize,
                char* error, size_t errorsize);
// The n-th of path's numbered names: path itself for n up to 1, then path with "-n"
// before its extension.
void numberedpath(const char* path, int n, char* out, size_t outsize);
