#pragma once
// What players see of a session's roster: every machine's name, slots and round trip,
// the host's choice of level, mode and limit, and the small view of names and round
// trips over an online match (while Tab is held, or with the frame-rate line).

#include "net/packet.h"

#include <cstddef>

class CFont;

#define LOBBY_TEXTSIZE 96 // bytes of one piece of a roster line

// The pieces of the line of peer index: its name ("Anna (host)" for the host), its slots
// ("slots 1 3", "slot 2", "no slot") and its round trip ("host", "23 ms", "gone").
void rostername(const CRoster& r, int index, char* out, size_t size);
void rosterslots(const CRoster& r, int index, char* out, size_t size);
void rosterping(const CRoster& r, int index, char* out, size_t size);
// The pieces of the line of watcher w: its name and its round trip ("23 ms").
void rosterwatcher(const CRoster& r, int w, char* name, char* ping, size_t size);
// The host's choice in words: "level arena.map, mode frag, limit 20" (no limit for a
// mode without one).
void rosterchoice(const CRoster& r, char* out, size_t size);

// Draws a line per machine (name, slots and round trip in columns from x), then one per
// watcher (name, "watching", round trip) in font and the host's choice below them in
// choicefont, the first line's top at row top; this machine's line (peer me, or its
// watcher line when the roster says it watches) in the highlight font when font is the
// small one. Returns the row below the last line. A roster with watchers that would
// pass row bottom so is drawn all in the small font, which has room for every watcher;
// one without watchers is always drawn as asked.
int drawroster(const CRoster& r, int me, CFont& font, CFont& choicefont, int x, int top,
               int bottom);

// Whether the view over an online match shows now: Tab held, or the frame-rate line on.
bool machinesviewshown();
// The view over an online match: a line per machine, its name and round trip, then
// one per watcher, in the small font at the top right of the screen below its first
// line; this machine's line highlighted.
void drawmachinesview(const CRoster& r, int me);
