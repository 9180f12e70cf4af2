#include "match/snapshot.h"

#include "match/bounce.h"
#include "match/controls.h"
#include "match/scoreboard.h"
#include "modes/mode.h"
#include "shell/settings.h"

CMatchSnapshot::~CMatchSnapshot() {
    dropeffects();
}

void CMatchSnapshot::dropeffects() {
    for (int32_t i = 0; i < effectcount; i++) {
        delete effectcopies[i];
        effectcopies[i] = nullptr;
    }
    effectcount = 0;
}

void CMatchSnapshot::save() {
    playercopies.clear();
    for (int i = 0; i < players.count; i++)
        playercopies.push_back(*players.list[i]);
    dropeffects();
    for (int32_t i = 0; i < eyecandy.count; i++)
        effectcopies[effectcount++] = eyecandy.list[i]->clone();
    mode = currentmode;
    modeindex = currentmodeindex;
    modestate = CModeState{{-1, -1}, {0, 0, 0}};
    if (mode) mode->savestate(modestate);
    startplayers = startplayercount;
    over = gameover;
    offset = yoffset;
    bounce = bouncing;
    speed = bouncespeed;
    height = bounceheight;
    rngsave(&random);
    for (int i = 0; i < PLAYER_SLOTS; i++)
        points[i] = scores[i].score;
    top = topscore;
    winnercountdown = winnertimer;
    savesmartsteer(steering);
    hasstate = true;
}

void CMatchSnapshot::restore() const {
    if (!hasstate) return;
    // Players still in the list are overwritten in place; the rest are made or deleted.
    const int n = static_cast<int>(playercopies.size());
    for (int i = n; i < players.count; i++) {
        delete players.list[i];
        players.list[i] = nullptr;
    }
    for (int i = 0; i < n; i++) {
        if (i < players.count)
            *players.list[i] = playercopies[i];
        else
            players.list[i] = new CPlayer(playercopies[i]);
    }
    players.count = n;
    eyecandy.clear();
    for (int32_t i = 0; i < effectcount; i++)
        eyecandy.add(effectcopies[i]->clone()); // in order, so every index comes back
    currentmode = mode;
    currentmodeindex = modeindex;
    // After the players: the mode's pointers are found by slot among them.
    if (mode) mode->loadstate(modestate);
    startplayercount = startplayers;
    gameover = over;
    yoffset = offset;
    bouncing = bounce;
    bouncespeed = speed;
    bounceheight = height;
    rngrestore(random);
    for (int i = 0; i < PLAYER_SLOTS; i++)
        scores[i].score = points[i];
    topscore = top;
    winnertimer = winnercountdown;
    restoresmartsteer(steering);
}

int32_t snapshotslot(const CPlayer* player) {
    return player ? playerslot(player) : -1;
}

CPlayer* snapshotplayer(int32_t slot) {
    if (slot < 0) return nullptr;
    for (int i = 0; i < players.count; i++)
        if (playerslot(players.list[i]) == slot) return players.list[i];
    return nullptr;
}
