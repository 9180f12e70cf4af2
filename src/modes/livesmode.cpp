#include "modes/livesmode.h"

#include "core/bounce.h"
#include "core/settings.h"
#include "core/statehash.h"
#include "player/player.h"

#include <cstdio>

// The starting lives step through 10, 20, ... 50 and back to 10.
static const int32_t LIVES_STEP = 10;
static const int32_t LIVES_MAX = 50;

void CModeLives::init() {
    winner = nullptr;
    // The score records count the lives left in this mode.
    for (int i = 0; i < players.count; i++)
        players.list[i]->score->score = limit;
}

void CModeLives::update() {
    if (winner) winner->showwinner();
}

void CModeLives::draw() {}

bool CModeLives::onkill(CPlayer* killer, CPlayer* victim) {
    victim->score->score--;
    killer->score->score--; // a kill earns no life: undo the stomp's point
    if (victim->score->score != 0) return false;
    removeplayer(victim);
    if (players.count == 1) {
        winner = killer;
        gameover = true;
    }
    return true;
}

const char* CModeLives::menutext(char* buffer) {
    snprintf(buffer, MODE_TEXTSIZE, "Bopfray Classic %d", static_cast<int>(limit));
    return buffer;
}

void CModeLives::cyclelimit() {
    limit = nextlimit(limit, LIVES_STEP, LIVES_MAX);
}

void CModeLives::hashstate(CStateHash& hash) const {
    hashplayerslot(hash, winner);
    hash.add(limit);
}

void CModeLives::savestate(CModeState& out) const {
    out.players[0] = snapshotslot(winner);
    out.values[0] = limit;
}

void CModeLives::loadstate(const CModeState& in) {
    winner = snapshotplayer(in.players[0]);
    limit = in.values[0];
}

const char* CModeLives::targettext(char* buffer) const {
    snprintf(buffer, MODE_TEXTSIZE, "%d lives", static_cast<int>(limit));
    return buffer;
}

void CModeLives::countfigures(int32_t* figures) const {
    // A player taken out keeps its record, at 0 lives.
    for (int slot = 0; slot < PLAYER_SLOTS; slot++)
        figures[slot] = scores[slot].score;
}
