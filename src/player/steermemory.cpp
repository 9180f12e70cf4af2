/*
 * Keeps the steering records in one static array that smartsteer changes in place through a
 * reference, while the checksum and snapshot functions walk it in slot order.
 */
#include "player/steermemory.h"

#include "core/statehash.h"

// One per player slot; the smart steering changes them, a new player forgets its slot's.
static CSmartState smartstates[PLAYER_SLOTS];

CSmartState& steermemory(int slot) {
    // The index is used as given, so smartsteer checks the range before calling.
    return smartstates[slot];
}

void hashsmartsteer(CStateHash& h) {
    for (const CSmartState& s : smartstates) {
        // Adding field by field keeps padding bytes out of the checksum.
        h.add(s.started);
        h.add(static_cast<int32_t>(s.score));
        h.add(static_cast<int32_t>(s.streak));
        h.add(static_cast<int32_t>(s.calm));
        h.add(static_cast<int32_t>(s.breaking));
        h.add(static_cast<int32_t>(s.breakdir));
        h.add(static_cast<int32_t>(s.blocked));
        h.add(static_cast<int32_t>(s.detour));
        h.add(static_cast<int32_t>(s.detourdir));
    }
}

void forgetsmartsteer(int slot) {
    // Clearing started makes the next smartsteer take the current score and streak as its
    // baseline; a slot of -1 changes nothing.
    if (slot >= 0 && slot < PLAYER_SLOTS) smartstates[slot] = CSmartState();
}

void savesmartsteer(CSmartState* out) {
    for (int i = 0; i < PLAYER_SLOTS; i++)
        out[i] = smartstates[i];
}

void restoresmartsteer(const CSmartState* in) {
    for (int i = 0; i < PLAYER_SLOTS; i++)
        smartstates[i] = in[i];
}
