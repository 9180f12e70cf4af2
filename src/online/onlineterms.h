#pragma once
// The terms of an online match: what the host decides and every machine plays by.

#include "match/matchsettings.h"
#include "online/rollback.h"

#include <cstdint>

// What the host decides for the match; every machine plays by it.
struct COnlineTerms {
    CMatchSettings header;                // settings, level path and hashes, seed
    int32_t peers = 1;                    // machines in the match, the host being peer 0
    int32_t delay = 1;                    // local input delay, frames (0..3)
    CFrameControls owned[ROLLBACK_PEERS]; // the control bits of each machine's slots
    bool droppedtocomputer = true;        // a dropped machine's players: computer, or leave
};

// The human slots of a match with these settings, dealt round-robin: human slot k goes
// to machine k % machines; computer slots and empty ones belong to nobody.
void dealslots(const CMatchSettings& header, int machines, CFrameControls* owned);
// Whether terms sent to the machine with peer index peer can be played by: settings in
// range, 2..ROLLBACK_PEERS machines with peer among the joiners (or 0: a watcher, no
// peer of the match), a delay of 0..3, and
// each human slot owned by one machine of the match at most, no other slot by any. Terms
// from another version of the game pass: the joiner declines them with that reason.
bool validterms(const COnlineTerms& terms, int peer);
