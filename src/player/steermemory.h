#pragma once
// What the smart steering of computer players remembers of each player slot: a new
// player in the slot starts afresh. It is part of the match state, saved, restored and
// hashed with it; the steering itself (player/smartsteer.cpp) reads and writes it.

#include "core/settings.h"

class CStateHash;

// What the smart steering remembers of one player slot; a new player in the slot
// starts afresh.
struct CSmartState {
    bool started = false; // the slot's player has steered since it was made
    int score = 0;        // the slot's score last frame
    int streak = 0;       // the player's streak last frame
    int calm = 0;         // frames since the player last killed or was killed
    int breaking = 0;     // frames of the stand-off breaker left
    int breakdir = 0;     // -1 or +1 while breaking
    int blocked = 0;      // frames pushed against a wall in a row
    int detour = 0;       // frames of going the other way round left
    int detourdir = 0;
};

// The memory of the player slot (0..PLAYER_SLOTS-1).
CSmartState& steermemory(int slot);
// Adds what the steering remembers of every slot to a match checksum.
void hashsmartsteer(CStateHash& h);
// Forgets what the steering remembers of a slot; a new player of the slot calls it.
void forgetsmartsteer(int slot);
// Copies what the steering remembers of every slot (PLAYER_SLOTS entries) out and
// back in, for a match snapshot.
void savesmartsteer(CSmartState* out);
void restoresmartsteer(const CSmartState* in);
