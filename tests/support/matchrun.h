#pragma once
// Whole matches without a screen for the snapshot and rollback tests: a shipped level,
// a mode with a low limit, and made-up human controls that are a function of a seed and
// the frame number alone (they never draw from the match's own random generator).

#include "match/controls.h"
#include "modes/mode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The shipped levels, by file name.
const std::vector<std::string>& shippedlevels();
// Loads one of them into map, with the shipped tile types.
void loadshippedlevel(const std::string& name);

// The five modes by name ("frag", "time", "lives", "chicken", "nolimit"), each with
// its lowest limit so that matches are decided within a few thousand frames.
std::unique_ptr<CMode> makemode(const std::string& name);
extern const char* const MODE_NAMES[5];

// Keys held by a restless player: each slot in mask keeps its controls for a few frames,
// then picks others. The same seed, mask and frame give the same record every time.
CFrameControls madeupcontrols(uint32_t seed, CFrameControls mask, uint32_t frame);

// Sets up a match of four players (cpus of them computer-driven) in mode, seeded.
void startmatch(CMode* mode, int cpus, unsigned seed);
