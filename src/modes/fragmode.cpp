/*
 * Ends the match once a killer's score reaches the limit. onkill picks the winner, update then
 * shows it each frame, and init clears it. Snapshots hold the winner as a slot, not a pointer, and
 * cover the same two values as the checksum.
 */
#include "modes/fragmode.h"

#include "core/bounce.h"
#include "core/statehash.h"
#include "player/player.h"

#include <cstdio>

// The fraglimit steps through 20, 40, ... 100 and back to 20.
static const int32_t FRAG_STEP = 20;
static const int32_t FRAG_MAX = 100;

void CModeFrag::init() {
    winner = nullptr;
}

void CModeFrag::update() {
    if (winner) winner->showwinner();
}

void CModeFrag::draw() {}

// With a limit of 20, a killer on 19 before the stomp arrives here with 20 and wins.
bool CModeFrag::onkill(CPlayer* killer, CPlayer* /*victim*/) {
    // The stomp has already counted this kill.
    if (killer->score->score < limit) return false;
    winner = killer;
    // The killer is kept, so winner stays a valid pointer.
    removeallplayersbut(killer); // deletes the victim too
    gameover = true;
    return true;
}

const char* CModeFrag::menutext(char* buffer) {
    snprintf(buffer, MODE_TEXTSIZE, "fraglimit %d", static_cast<int>(limit));
    return buffer;
}

void CModeFrag::cyclelimit() {
    limit = nextlimit(limit, FRAG_STEP, FRAG_MAX);
}

void CModeFrag::hashstate(CStateHash& hash) const {
    hashplayerslot(hash, winner);
    hash.add(limit);
}

void CModeFrag::savestate(CModeState& out) const {
    out.players[0] = snapshotslot(winner);
    out.values[0] = limit;
}

void CModeFrag::loadstate(const CModeState& in) {
    winner = snapshotplayer(in.players[0]);
    limit = in.values[0];
}

const char* CModeFrag::targettext(char* buffer) const {
    snprintf(buffer, MODE_TEXTSIZE, "to %d", static_cast<int>(limit));
    return buffer;
}
