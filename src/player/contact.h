#pragma once
// Contact between two players: stomps and pushing apart.

class CPlayer;

bool playersoverlap(CPlayer* a, CPlayer* b);
// a is the earlier entry of players.
void collideplayers(CPlayer* a, CPlayer* b);
// l.x < r.x.
void pushapart(CPlayer* l, CPlayer* r);
