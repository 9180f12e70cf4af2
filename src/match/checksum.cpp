#include "match/checksum.h"

#include "gfx/resources.h"
#include "match/matchstate.h"
#include "player/player.h"

int checksumevery = 0; // set from the command line

// The keys a player reads are this machine's own (rebound on the key page, numbered by
// the platform) and say nothing about the match, whose players read only the frame's
// controls. In their place a player counts with the classic bindings of its slot as
// numbered when checksums were first recorded, so recorded checksums stay valid and
// machines with other bindings still agree.
static const int32_t CLASSIC_KEYNUMBERS[PLAYER_SLOTS][3] = {
    {276, 275, 273}, // left, right and up arrows
    {97, 100, 119},  // a, d, w
    {104, 107, 117}, // h, k, u
    {257, 259, 261}, // keypad 1, 3, 5
};

void hashplayer(CStateHash& h, const CPlayer& p) {
    hashplayerslot(h, &p);
    const int slot = playerslot(&p);
    for (int action = 0; action < 3; action++)
        h.add(slot >= 0 ? CLASSIC_KEYNUMBERS[slot][action] : -1);
    h.add(p.streak);
    h.add(p.airstreak);
    h.add(p.x);
    h.add(p.y);
    h.add(p.velx);
    h.add(p.vely);
    h.add(p.inputdir);
    h.add(p.inair);
    h.add(p.jumplatch);
    h.add(p.cpuleft);
    h.add(p.cpuright);
    h.add(p.cpujump);
    h.add(p.cpu);
    h.add(p.oldy);
    hashsprite(h, p.sprites[0]);
    h.add(p.spriteindex);
    h.add(p.animtimer);
}

uint64_t matchchecksum() {
    CStateHash h;
    for (int i = 0; i < MATCHPART_COUNT; i++)
        matchparts[i].hash(h);
    return h.value();
}
