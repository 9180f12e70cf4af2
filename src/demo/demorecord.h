#pragma once
// Recording matches into demo files, and the checksum print of the running match.
// runmatch calls the three hooks; they do nothing unless --record or --checksum-every
// was given.

#include "demo/demo.h"

#include <cstdint>

extern const char* recordpath; // --record FILE: where the next match goes; null records none
extern uint32_t matchframes;   // frames simulated since the match began

// Before setupmatch: notes the settings, level and seed of the match.
void demomatchstart();
// After every frame that ran: counts it, prints and stores checksums.
void demoframeend();
// After the match was left: writes the demo.
void demomatchend();

// The match-settings record of the match the current settings make: settings, the
// selected level and its hashes, the seed the generator was last given. False with the
// reason in error when the level file cannot be read; the rest is filled all the same.
bool makematchsettings(CMatchSettings* s, char* error, size_t errorsize);
// The demo header of a match about to start: settings, level and seed; false with the
// reason in error when the level file cannot be read.
bool capturedemoheader(CDemo* demo, char* error, size_t errorsize);
// The hash of the tile types the levels are read with.
uint64_t tiletypehash();
