#pragma once
// Contact between two players: stomps and pushing apart.

#include <cstdint>

class CPlayer;

bool playersoverlap(CPlayer* a, CPlayer* b);
// a is the earlier entry of players. A stomp may delete b, or every player but the
// killer, through the mode's onkill: afterwards neither pointer may be used until it is
// read again from players.
void collideplayers(CPlayer* a, CPlayer* b);
// l.x < r.x.
void pushapart(CPlayer* l, CPlayer* r);
// The killstreaks entry announcing a streak of that many kills: 2 kills is entry 0,
// 10 and more the last; any other count is clamped into the table.
int killstreakentry(int32_t streak);

// Told of every stomp before the mode's onkill, while both players exist and the
// killer's streak already counts it: the match's statistics count kills through it.
// Null counts nothing.
extern void (*killcounter)(const CPlayer* killer, const CPlayer* victim);
