#include "gfx/resources.h"

#include "core/settings.h"
#include "core/statehash.h"
#include "gfx/font.h"

CSprite spr_player[PLAYER_SLOTS * POSE_COUNT]; // the poses of the four slots, loaded once
CSprite spr_cloud[2];                          // the two cloud pictures
CSprite spr_chicken;                           // marks the chicken in the chicken mode
CSprite spr_background;                        // plain background, source of every predraw
CSprite spr_levelbg;                           // background with the current level drawn in
CSprite spr_logo;                              // title logo of the splash and the menu
CSprite spr_emptyslot;                         // menu icon of a slot nobody plays
CSprite spr_cpuslot;                           // menu icon of a computer-driven slot

FSOUND_SAMPLE* sfx_jump = nullptr;      // a player jumps
FSOUND_SAMPLE* sfx_mip = nullptr;       // a stomp
FSOUND_SAMPLE* sfx_excellent = nullptr; // stomp announcement
FSOUND_SAMPLE* sfx_perfect = nullptr;   // stomp announcement
FSOUND_SAMPLE* sfx_prepare = nullptr;   // a match starts

// The streak announcements in the order the stomp code counts them; loading fills
// only the sounds.
CKillStreak killstreaks[KILLSTREAK_COUNT] = {
    {"doublekill", nullptr, &fonts[0]},   {"multikill", nullptr, &fonts[0]},
    {"killingspree", nullptr, &fonts[0]}, {"ultrakill", nullptr, &fonts[1]},
    {"rampage", nullptr, &fonts[1]},      {"monsterkill", nullptr, &fonts[2]},
    {"dominating", nullptr, &fonts[2]},   {"godlike", nullptr, &fonts[2]},
    {"unstoppable", nullptr, &fonts[2]},
};

static void playonfreechannel(FSOUND_SAMPLE* sample, int /*maker*/) {
    FSOUND_PlaySound(FSOUND_FREE, sample);
}

CSoundPlayer soundplayer = playonfreechannel;

void playsound(FSOUND_SAMPLE* sample, int maker) {
    if (soundon) soundplayer(sample, maker);
}

void hashsprite(CStateHash& h, const CSprite* sprite) {
    const int players = PLAYER_SLOTS * POSE_COUNT;
    int32_t id = -1;
    if (sprite >= spr_player && sprite < spr_player + players)
        id = static_cast<int32_t>(sprite - spr_player);
    else if (sprite >= spr_cloud && sprite < spr_cloud + CLOUD_KINDS)
        id = players + static_cast<int32_t>(sprite - spr_cloud);
    h.add(id);
}

void hashfont(CStateHash& h, const CFont* font) {
    int32_t id = -1;
    for (int i = 0; i < 3; i++)
        if (font == &fonts[i]) id = i;
    h.add(id);
}
