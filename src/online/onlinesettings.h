#pragma once
// The terms of an online match made by the host and taken by a joiner, and the joiner's
// own settings and level, put aside while it plays by the host's terms and put back
// when the session ends.

#include "online/onlineterms.h"

#include <cstddef>

// Keeps this machine's settings and level, once, before the host's terms replace them.
void keepownsettings();
// Puts the kept settings and level back, if any were kept.
void restoreownsettings();
// Whether this joiner plays by the host's terms now, its own settings put aside until
// the session ends: they are not to be remembered meanwhile.
bool onlinetermsheld();
// A joiner's check of the host's terms: the game version, the settings in range, the
// level found by its path with the same bytes and the same tile types. Applies them and
// returns true, or returns false with the reason in why.
bool acceptonlineterms(const COnlineTerms& terms, char* why, size_t whysize);
// The host's terms for a match on the current settings, level and seed; false with the
// reason in error when the level file cannot be read.
bool makeonlineterms(COnlineTerms* terms, char* error, size_t errorsize);
