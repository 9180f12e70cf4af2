#pragma once
// The smart steering of computer players: the classic steering's choice, amended so a
// player jumps walls in its way, goes round what it cannot jump, heads for a target
// high above instead of waiting under it, and breaks a stand-off after a few seconds.
// It sets the same three virtual controls, so speeds and jumps stay the game's own.

class CPlayer;
class CStateHash;
struct CScore;

extern bool smartcpu; // computer players steer with smartsteer; the options page flips it

// Sets the virtual controls of a computer player for this frame.
void smartsteer(CPlayer& player);
// Adds what the steering remembers of every slot to a match checksum.
void hashsmartsteer(CStateHash& h);
// Forgets what the steering remembers of the slot of this score record; a new player
// of the slot calls it.
void forgetsmartsteer(const CScore* score);
