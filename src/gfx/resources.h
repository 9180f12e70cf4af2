#pragma once
// The global sprites and sounds, the loading screen and the one way sounds are played.

#include "core/settings.h"
#include "gfx/sprite.h"
#include "platform/fsound.h"
#include "player/poses.h"

class CFont;

#define CLOUD_KINDS 2 // cloud images: 0 from gfx/cloud1.bmp, 1 from gfx/cloud2.bmp

extern CSprite spr_player[PLAYER_SLOTS * POSE_COUNT]; // slot s, pose p at POSE_COUNT*s + p
extern CSprite spr_cloud[CLOUD_KINDS];
extern CSprite spr_chicken;
extern CSprite spr_background; // the plain background picture
extern CSprite spr_levelbg;    // the background with the level drawn in
extern CSprite spr_logo;
extern CSprite spr_emptyslot;
extern CSprite spr_cpuslot;

extern FSOUND_SAMPLE* sfx_jump;
extern FSOUND_SAMPLE* sfx_mip;
extern FSOUND_SAMPLE* sfx_excellent;
extern FSOUND_SAMPLE* sfx_perfect;
extern FSOUND_SAMPLE* sfx_prepare;

struct CKillStreak {
    char name[64];
    FSOUND_SAMPLE* sound; // null until loaded
    CFont* font;          // font of the announcement
};

#define KILLSTREAK_COUNT 9
extern CKillStreak killstreaks[KILLSTREAK_COUNT];

class CStateHash;
// An image or font in a match checksum: its place in the tables above (-1 for others).
void hashsprite(CStateHash& h, const CSprite* sprite);
void hashfont(CStateHash& h, const CFont* font);

#define LOADING_LINESIZE 512 // bytes of a loading-line text, the terminator included

// Loads every font, image and sound, the tileset and the first level behind the
// loading line and the title splash, then waits for a key. False (after the wait)
// when a file failed. A close request at the wait after a full load sets gamestate to
// GS_QUIT; a quit signal ends either wait, and the caller looks at quitsignal.
bool loadresources();
// Shows one status line in the top strip of the window (font0's height); while font0
// is empty the line goes into the window caption instead, so the wait is explained.
void showloadingline(const char* text);
// The text of the last showloadingline, truncated to fit.
extern char lastloadingline[LOADING_LINESIZE];
// The loading screen's wait: true at the first key press or pad button, false at a
// window close request or a quit signal. Every other event is dropped.
bool waitforkey();
// Each loads one file and names it, or its failure, in the loading line.
bool loadcolorykeysprite(CSprite& sprite, const char* path);
bool loadsprite(CSprite& sprite, const char* path);
bool loadsound(FSOUND_SAMPLE*& out, const char* path);

// Who plays a sample: it and the slot (0..3) of the player whose doing the sound is, -1
// for none.
typedef void (*CSoundPlayer)(FSOUND_SAMPLE* sample, int maker);
// Plays a sample once when soundon is set; maker as above.
void playsound(FSOUND_SAMPLE* sample, int maker = -1);
// The function playsound hands samples to; tests replace it to count plays, and online
// play to tell a sound already heard from a new one.
extern CSoundPlayer soundplayer;
