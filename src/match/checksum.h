#pragma once
// The checksum of the whole match state: two runs that agree on it agree on every part
// of the match (match/matchstate.h), in the order of that list.

#include "core/statehash.h"

#include <cstdint>

// The checksum of the running match's state.
uint64_t matchchecksum();

// Every this many frames the running match prints its checksum; 0 (the default) never.
extern int checksumevery;
