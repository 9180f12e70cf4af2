#pragma once
// Online play in the game: the session that lasts across menu visits while this machine
// hosts or has joined, what the menu shows of it, and the match loop that plays it.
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
// Whether this joiner plays by the host's terms now, its own settings put aside until
// the session ends: they are not to be remembered meanwhile.
bool onlinetermsheld();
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
// Draws a line of online play centred in the menu's font, its bottom at row bottom; one
// too wide for the screen is broken at a space into two lines.
void drawonlineline(const char* line, int bottom);
// Whether the next match is the online one: hosting with a joiner, or the host's
// match has begun on this joiner.
bool onlinematchdue();
// Plays the online match until ESC, a window close or the end of the session, then
// sets gamestate to GS_MENU or GS_QUIT.
void runonlinematch();

// A joiner's check of the host's terms: the game version, the settings in range, the
// level found by its path with the same bytes and the same tile types. Applies them and
// returns true, or returns false with the reason in why.
bool acceptonlineterms(const COnlineTerms& terms, char* why, size_t whysize);
// The host's terms for a match on the current settings, level and seed; false with the
// reason in error when the level file cannot be read.
bool makeonlineterms(COnlineTerms* terms, char* error, size_t errorsize);
// The demo of a match that went out of step: the terms' header and the confirmed
// controls, with the checksums this machine reaches replaying them. Replays the match
// silently from its start, so the current match state is lost.
CDemo desyncdemo(const COnlineTerms& terms, const std::vector<CFrameControls>& frames);
// Where the demo of a match out of step at frame goes: next to the settings file
// (its folder made when missing), or the working folder when there is no home.
void desyncdemopath(int64_t frame, char* path, size_t pathsize);
