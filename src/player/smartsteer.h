#pragma once
// The smart steering of computer players: the classic steering's choice, amended so a
// player jumps walls in its way, goes round what it cannot jump, heads for a target
// high above instead of waiting under it, and breaks a stand-off after a few seconds.
// It sets the same three virtual controls, so speeds and jumps stay the game's own.

#include "gfx/resources.h"

class CPlayer;
class CStateHash;
struct CScore;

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

// Sets the virtual controls of a computer player for this frame.
void smartsteer(CPlayer& player);
// Adds what the steering remembers of every slot to a match checksum.
void hashsmartsteer(CStateHash& h);
// Forgets what the steering remembers of the slot of this score record; a new player
// of the slot calls it.
void forgetsmartsteer(const CScore* score);
// Copies what the steering remembers of every slot (PLAYER_SLOTS entries) out and
// back in, for a match snapshot.
void savesmartsteer(CSmartState* out);
void restoresmartsteer(const CSmartState* in);
