/*
 * Steps a match without a screen, choosing poses and building score lines only for the state they
 * change.
 */
#include "match/framestep.h"

#include "match/match.h"
#include "match/scoreboard.h"
#include "player/player.h"

void drawstate() {
    for (int i = 0; i < players.count; i++)
        players.list[i]->choosepose();
    CScoreLine lines[PLAYER_SLOTS];
    scoreboardlines(lines);
}

void stepframe(CFrameControls controls) {
    simulateframe(controls);
    drawstate();
}
