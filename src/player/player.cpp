#include "player/player.h"

#include "core/settings.h"
#include "core/statehash.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "gfx/resources.h"
#include "player/framecontrols.h"
#include "player/steermemory.h"

#include <cstdint>

// The score records of the four slots; the constructor and the game modes write the points.
CScore scores[4] = {{"cursor", 0}, {"awd", 0}, {"huk", 0}, {"mouse/NUM", 0}};
// The players of the running match; the match fills it, the removals and the match end empty it.
CPlayerList players = {{nullptr, nullptr, nullptr, nullptr}, 0};
static_assert(sizeof scores / sizeof scores[0] == PLAYER_SLOTS, "a score record per slot");
static_assert(sizeof players.list / sizeof players.list[0] == PLAYER_SLOTS, "room for every slot");

// Horizontal control, pixels per frame: 0.6 of push per frame up to 4.0, 0.2 of drift-out.
static const float PLAYER_ACCEL = 0.6f;
static const float PLAYER_MAXSPEED = 4.0f;
static const float PLAYER_DECAY = 0.2f;
// Speed at a jump start, pixels per frame upward: about 106 pixels, over three tiles.
static const float PLAYER_JUMPSPEED = -9.0f;
// Upward speed of the body flung away when a player leaves the match, pixels per frame.
static const float PLAYER_FLYINGCORPSE_VELY = -9.9f;

// Computer steering, pixels: backs away from a player above nearer than this...
static const float CPU_BACKOFF_DX = 90.0f;
// ...jumps at a target level or higher within this horizontal distance...
static const float CPU_JUMP_DX = 45.0f;
// ...and at any target higher above it than this.
static const float CPU_JUMP_DY = 70.0f;
// Squared pixels: 800 squared, the screen's diagonal; nobody this far is a target.
static const int64_t CPU_FARTHEST = 640000;

CPlayer::CPlayer(int32_t keyleft, int32_t keyright, int32_t keyjump, CSprite* sprites,
                 CScore* score, bool cpu) {
    findspawn();
    this->cpu = cpu;
    this->keyleft = keyleft;
    this->keyright = keyright;
    this->keyjump = keyjump;
    // Starts airborne; a jump key already held must be let go once before the first jump.
    inair = true;
    jumplatch = true;
    velx = 0.0f;
    vely = 0.0f;
    inputdir = 0;
    cpuleft = false;
    cpuright = false;
    cpujump = false;
    this->score = score;
    score->score = 0;
    forgetsmartsteer(playerslot(this));
    for (int i = 0; i < POSE_COUNT; i++)
        this->sprites[i] = &sprites[i];
    spriteindex = 0;
    animtimer = 0;
    streak = 0;
    airstreak = 0;
    // move rewrites it before anything reads it; set so no field is ever undefined.
    oldy = static_cast<int32_t>(y);
}

void CPlayer::move() {
    int32_t h = 0;
    if (cpu) {
        if (smartcpu)
            smartsteer();
        else
            cpusteer();
        if (cpuright)
            h = 1;
        else if (cpuleft)
            h = -1;
    } else {
        const bool right = controlheld(this, CONTROL_RIGHT), left = controlheld(this, CONTROL_LEFT);
        if (right && !left)
            h = 1;
        else if (left && !right)
            h = -1;
    }

    if (!(controlheld(this, CONTROL_JUMP) || cpujump)) {
        jumplatch = false;
    } else if (!inair && !jumplatch) {
        vely = PLAYER_JUMPSPEED;
        jumplatch = true;
        playsound(sfx_jump, playerslot(this));
    }

    // The cap holds only toward the push, so a push-apart speed above 4 drifts out slowly.
    inputdir = h;
    if (h == 1) {
        velx += PLAYER_ACCEL;
        if (velx > PLAYER_MAXSPEED) velx = PLAYER_MAXSPEED;
    } else if (h == -1) {
        velx -= PLAYER_ACCEL;
        if (velx < -PLAYER_MAXSPEED) velx = -PLAYER_MAXSPEED;
    } else if (velx > 0.0f) {
        velx -= PLAYER_DECAY;
        if (velx < 0.0f) velx = 0.0f;
    } else if (velx < 0.0f) {
        velx += PLAYER_DECAY;
        if (velx > 0.0f) velx = 0.0f;
    }

    oldy = static_cast<int32_t>(y);
    collidemap();
}

void CPlayer::cpusteer() {
    CPlayer* t = nearestplayer();
    if (!t) {
        // Alone in the match: stand still and let go of jump.
        cpuleft = cpuright = cpujump = false;
        return;
    }
    const float dx = t->x - x;
    if (t->x > x) {
        if (t->y >= y) {
            cpuright = true, cpuleft = false;
        } else if (dx < CPU_BACKOFF_DX) {
            cpuleft = true, cpuright = false;
        } else {
            cpuleft = cpuright = false;
        }
    } else if (t->x < x) {
        if (t->y >= y) {
            cpuleft = true, cpuright = false;
        } else if (dx > -CPU_BACKOFF_DX) {
            cpuright = true, cpuleft = false;
        } else {
            cpuleft = cpuright = false;
        }
    } else {
        cpuleft = cpuright = false;
    }
    cpujump = (t->y <= y && -CPU_JUMP_DX < dx && dx < CPU_JUMP_DX) || (y - t->y > CPU_JUMP_DY);
}

// Measured straight across the screen, without the wrap; ties go to the earlier entry.
CPlayer* CPlayer::nearestplayer() {
    int64_t best = CPU_FARTHEST;
    CPlayer* result = nullptr;
    for (int i = 0; i < players.count; i++) {
        CPlayer* o = players.list[i];
        if (!o || o == this) continue;
        const int64_t dx = static_cast<int32_t>(o->x - x);
        const int64_t dy = static_cast<int32_t>(o->y - y);
        const int64_t d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            result = o;
        }
    }
    return result;
}

void CPlayer::spawnflyingcorpse() {
    eyecandy.add(new CEyecandyFlyingCorpse(sprites[POSE_DEADFLYING], static_cast<int>(x),
                                           static_cast<int>(y + PLAYER_BOTTOM),
                                           PLAYER_FLYINGCORPSE_VELY));
}

void removeplayer(CPlayer* player) {
    for (int i = 0; i < players.count; i++) {
        if (players.list[i] != player) continue;
        player->spawnflyingcorpse();
        delete player;
        for (int j = i; j + 1 < players.count; j++)
            players.list[j] = players.list[j + 1];
        players.count--;
        players.list[players.count] = nullptr;
        return;
    }
}

void clearplayers() {
    for (int i = 0; i < players.count; i++) {
        delete players.list[i];
        players.list[i] = nullptr;
    }
    players.count = 0;
}

void removeallplayersbut(CPlayer* player) {
    bool found = false;
    for (int i = 0; i < players.count; i++) {
        CPlayer* o = players.list[i];
        players.list[i] = nullptr;
        if (o == player) {
            players.list[0] = player;
            found = true;
        } else if (o) {
            o->spawnflyingcorpse();
            delete o;
        }
    }
    // A player that was not in the list leaves it empty rather than holding a null entry.
    players.count = found ? 1 : 0;
}

int playerslot(const CPlayer* player) {
    const long slot = player->score - scores;
    return slot >= 0 && slot < PLAYER_SLOTS ? static_cast<int>(slot) : -1;
}

void hashplayerslot(CStateHash& h, const CPlayer* player) {
    h.add(static_cast<int32_t>(player ? playerslot(player) : -2));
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

// The player pool: a slot for every player of a match; written only by the two operators.
alignas(CPlayer) static unsigned char playerpool[PLAYER_SLOTS][sizeof(CPlayer)];
static bool playerslottaken[PLAYER_SLOTS];

void* CPlayer::operator new(size_t size) {
    if (size <= sizeof(CPlayer))
        for (int i = 0; i < PLAYER_SLOTS; i++)
            if (!playerslottaken[i]) {
                playerslottaken[i] = true;
                return playerpool[i];
            }
    return ::operator new(size);
}

void CPlayer::operator delete(void* player) {
    unsigned char* at = static_cast<unsigned char*>(player);
    for (int i = 0; i < PLAYER_SLOTS; i++)
        if (at == playerpool[i]) {
            playerslottaken[i] = false;
            return;
        }
    ::operator delete(player);
}

bool controlheld(const CPlayer* player, int control) {
    const int slot = playerslot(player);
    if (framecontrols && slot >= 0) return (slotcontrols(*framecontrols, slot) & control) != 0;
    const int32_t key = control == CONTROL_LEFT    ? player->keyleft
                        : control == CONTROL_RIGHT ? player->keyright
                                                   : player->keyjump;
    return keyheld(key);
}
