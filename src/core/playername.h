#pragma once
// Player names: what a name may hold, the one this machine starts with, and the filter
// every name passes where it enters (typed, read from the settings file, or arrived
// from another machine).

#include <cstddef>

#define PLAYERNAME_SIZE 12 // characters of a name at most, the terminator not counted

// A character a name may hold: one the game's font draws (the space and '!'..'~').
bool namechar(char c);
// The first size bytes of in (up to a NUL), with every character a name may not hold
// left out, blanks trimmed at both ends, cut to PLAYERNAME_SIZE characters, into out
// (PLAYERNAME_SIZE + 1 bytes). Returns the length; 0 when nothing was left.
size_t filtername(const char* in, size_t size, char* out);
// The name this machine starts with: the login name (the password database's, else
// $USER) filtered, or "player" when nothing of it is left.
void defaultplayername(char* out);
