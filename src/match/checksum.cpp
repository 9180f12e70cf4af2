#include "match/checksum.h"

#include "effects/eyecandy.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "match/controls.h"
#include "match/match.h"
#include "match/rng.h"
#include "match/scoreboard.h"
#include "modes/mode.h"
#include "player/player.h"
#include "player/smartsteer.h"
#include "shell/settings.h"

#include <cstring>

int checksumevery = 0; // set from the command line

void CStateHash::add(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    add(bits);
}

void CStateHash::addtext(const char* text) {
    if (!text) {
        add(0xffffffffu);
        return;
    }
    const size_t n = strlen(text);
    add(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; i++)
        add(static_cast<uint32_t>(static_cast<unsigned char>(text[i])));
}

void CStateHash::addsprite(const CSprite* sprite) {
    const int players = PLAYER_SLOTS * POSE_COUNT;
    int32_t id = -1;
    if (sprite >= spr_player && sprite < spr_player + players)
        id = static_cast<int32_t>(sprite - spr_player);
    else if (sprite >= spr_cloud && sprite < spr_cloud + 2)
        id = players + static_cast<int32_t>(sprite - spr_cloud);
    add(id);
}

void CStateHash::addfont(const CFont* font) {
    int32_t id = -1;
    for (int i = 0; i < 3; i++)
        if (font == &fonts[i]) id = i;
    add(id);
}

void CStateHash::addplayer(const CPlayer* player) {
    add(static_cast<int32_t>(player ? playerslot(player) : -2));
}

static void hashplayer(CStateHash& h, const CPlayer& p) {
    h.addplayer(&p);
    h.add(p.keyleft);
    h.add(p.keyright);
    h.add(p.keyjump);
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
    h.addsprite(p.sprites[0]);
    h.add(p.spriteindex);
    h.add(p.animtimer);
}

uint64_t matchchecksum() {
    CStateHash h;
    h.add(players.count);
    for (int i = 0; i < players.count; i++)
        if (players.list[i]) hashplayer(h, *players.list[i]);
    h.add(eyecandy.count);
    for (int i = 0; i < eyecandy.count; i++)
        if (eyecandy.list[i]) eyecandy.list[i]->hashstate(h);
    h.add(static_cast<int32_t>(currentmodeindex));
    if (currentmode) currentmode->hashstate(h);
    h.add(winnertimer);
    h.add(gameover);
    h.add(static_cast<int32_t>(startplayercount));
    h.add(static_cast<uint32_t>(yoffset));
    h.add(bouncing);
    h.add(bouncespeed);
    h.add(bounceheight);
    CRandomState random;
    rngsave(&random);
    for (int32_t w : random.words)
        h.add(w);
    for (const CScore& s : scores)
        h.add(s.score);
    h.add(static_cast<int32_t>(topscore));
    h.add(smartcpu);
    hashsmartsteer(h);
    return h.value();
}
