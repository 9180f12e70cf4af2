#pragma once
// The lines an online session leaves in the log and on the menu, shared by the session
// that lasts across menu visits and the match loop that plays it.

#include "online/onlinesession.h"

extern char lastline[ONLINE_LINESIZE]; // why the last session ended, for the menu

// Writes the session's line to the log once each time it changes.
void logline();
// Writes the number of machines, and their names, to the log once each time it changes,
// on the host.
void lognewmachines();
// Ends the session with its line (or the given one when it has none, or always when
// own) kept for the menu and the log.
void finishsession(const char* fallback, bool own = false);
