#pragma once
// Online play in the game: the session that lasts across menu visits while this machine
// hosts or has joined, and what the menu shows of it.
// Without a session (no --host or --join, no menu line used) none of this runs.

#include "online/onlinesession.h"

#include <cstddef>
#include <cstdint>

extern COnlineSession* online; // the session while hosting or joined, else null; owned here

// Hosts on port (0: the default), ending any session first; false with the reason shown.
bool hostonline(uint16_t port);
// Joins the game at host:port, ending any session first; false with the reason shown.
bool joinonline(const char* host, uint16_t port);
// Leaves and ends the session, if any; keeps the last line for the menu.
void endonline();
// Ends any session and forgets its last line, as at the start of a run (for tests).
void resetonline();
// Whether this machine hosts or has joined (a session that has not ended).
bool onlineactive();
// Whether this machine is a joiner, whose menu waits for the host instead of starting.
bool onlinejoined();

// Takes what has arrived for one menu frame. True when the host's match has begun on
// this joiner and the menu is to end into it; gamestate is then GS_GAME.
bool onlinemenuframe();
// The line the menu shows about online play, or "" for none: hosting and how many
// machines joined, connected and waiting, or why the last session ended.
const char* onlinestatus();
// Whether the next match is the online one: hosting with a joiner, or the host's
// match has begun on this joiner.
bool onlinematchdue();
