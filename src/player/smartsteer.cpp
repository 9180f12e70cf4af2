// The smart steering of computer players: the classic steering's choice, amended so a
// player jumps walls in its way, goes round what it cannot jump, heads for a target
// high above instead of waiting under it, and breaks a stand-off after a few seconds.
// It sets the same three virtual controls, so speeds and jumps stay the game's own.

#include "player/player.h"

#include "core/rng.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "player/steermemory.h"

#include <initializer_list>

// Frames (about 63 a second) without a kill or a death before a player tries something
// else: about four seconds.
static const int SMART_STANDOFF = 250;
// Frames a stand-off breaker runs away from its target before it turns back on it.
static const int SMART_BREAK = 50;
// Frames a player may push against a wall, jumping, before it goes the other way round.
static const int SMART_BLOCKED = 40;
// Frames it keeps going the other way.
static const int SMART_DETOUR = 150;
// Pixels ahead of the box at which a wall counts as in the way.
static const int SMART_LOOKAHEAD = 4;

// Whether a blocking tile stands within SMART_LOOKAHEAD pixels ahead of the box at the
// height of its body; columns wrap as the rows do.
static bool wallahead(const CPlayer& p, int dir) {
    const int x = static_cast<int>(p.x);
    const int ahead = dir > 0 ? x + PLAYER_WIDTH - 1 + SMART_LOOKAHEAD : x - SMART_LOOKAHEAD;
    const int column = ((ahead % SCREEN_WIDTH) + SCREEN_WIDTH) % SCREEN_WIDTH / TILE_SIZE;
    const int top = static_cast<int>(p.y), bottom = top + PLAYER_HEIGHT - 1;
    for (int y : {top, bottom})
        if (y >= 0 && y < SCREEN_HEIGHT && map.tiletype(column, y / TILE_SIZE) == TILE_BLOCKING)
            return true;
    return false;
}

// Holds the run in one direction (-1, 0, +1).
static void run(CPlayer& p, int dir) {
    p.cpuleft = dir < 0;
    p.cpuright = dir > 0;
}

// Asks for a jump: the key goes up for a frame first when it is still held from the last.
static void jump(CPlayer& p) {
    p.cpujump = !p.jumplatch;
}

void CPlayer::smartsteer() {
    CPlayer& p = *this;
    p.cpusteer();
    const CPlayer* t = p.nearestplayer();
    const int slot = static_cast<int>(p.score - scores);
    if (!t || slot < 0 || slot >= PLAYER_SLOTS) return;
    CSmartState& s = steermemory(slot);
    if (!s.started) {
        s.started = true;
        s.score = p.score->score;
        s.streak = p.streak;
    }

    // A kill (the streak grows) or a death (the score or the streak changes) ends a stand-off.
    if (p.score->score != s.score || p.streak != s.streak) s.calm = 0;
    s.score = p.score->score;
    s.streak = p.streak;
    if (++s.calm > SMART_STANDOFF) {
        s.calm = 0;
        s.breaking = SMART_BREAK;
        s.breakdir = t->x > p.x ? -1 : 1;
        if (randomnumber() % 2) s.breakdir = -s.breakdir;
    }

    if (s.breaking > 0) {
        // Off on its own for a moment, with a jump, so the two no longer mirror each other.
        s.breaking--;
        run(p, s.breakdir);
        p.cpujump = false;
        if (!p.inair && s.breaking > SMART_BREAK / 2) jump(p);
        return;
    }

    // Under a target high above and far away the classic steering stands still: go to it.
    if (!p.cpuleft && !p.cpuright && t->y < p.y && t->x != p.x) run(p, t->x > p.x ? 1 : -1);

    if (s.detour > 0) {
        s.detour--;
        run(p, s.detourdir);
    }
    const int dir = p.cpuright ? 1 : p.cpuleft ? -1 : 0;
    if (dir != 0 && wallahead(p, dir)) {
        if (!p.inair) jump(p);
        if (++s.blocked > SMART_BLOCKED) {
            // Too high to jump: the other way round, across the screen edge if need be.
            s.blocked = 0;
            s.detour = SMART_DETOUR;
            s.detourdir = -dir;
            run(p, -dir);
        }
    } else {
        s.blocked = 0;
    }
}
