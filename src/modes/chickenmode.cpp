#include "modes/chickenmode.h"

#include "core/bounce.h"
#include "core/statehash.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "player/player.h"

#include <cstdio>

// The chicken runs slower: its speed is cut to this after each frame's motion (pixels per
// frame), so with one frame's acceleration it reaches 3.5 where others reach 4.0.
static const float CHICKEN_MAXSPEED = 2.9f;
// Initial speed of the "CHICKEN!" text, pixels per frame upward.
static const float CHICKEN_TEXT_VELY = -13.5f;
// The winning score steps by 1000 up to 10000 and wraps to 1000.
static const int32_t CHICKEN_STEP = 1000;
static const int32_t CHICKEN_MAX = 10000;

void CModeChicken::init() {
    winner = nullptr;
    chicken = nullptr;
}

void CModeChicken::update() {
    if (winner) {
        winner->showwinner();
        return;
    }
    if (!chicken) return;
    if (chicken->velx > CHICKEN_MAXSPEED)
        chicken->velx = CHICKEN_MAXSPEED;
    else if (chicken->velx < -CHICKEN_MAXSPEED)
        chicken->velx = -CHICKEN_MAXSPEED;
    chicken->score->score++;
    if (chicken->score->score >= limit) {
        winner = chicken;
        gameover = true;
        removeallplayersbut(winner); // the chicken stays, so chicken and winner stay valid
    }
}

void CModeChicken::draw() {
    if (!chicken) return;
    const int px = static_cast<int>(chicken->x);
    const int py = static_cast<int>(chicken->y);
    const int y = py + yoffset - 4;
    spr_chicken.draw(px - 1, y);
    // A chicken straddling the left edge also shows at the right edge, where the player
    // image wraps to, one box width short of the screen's right edge.
    if (px < 0) spr_chicken.draw((px + PLAYER_RIGHT) % SCREEN_WIDTH + PLAYER_RIGHTMOST, y);
}

bool CModeChicken::onkill(CPlayer* killer, CPlayer* victim) {
    if (!chicken || victim == chicken) {
        chicken = killer;
        eyecandy.add(new CEyecandyText(&font2, static_cast<int>(killer->x + PLAYER_MIDDLE),
                                       static_cast<int>(killer->y + PLAYER_BOTTOM), "CHICKEN!",
                                       CHICKEN_TEXT_VELY));
    }
    return false; // every victim respawns, the old chicken too
}

const char* CModeChicken::menutext(char* buffer) {
    snprintf(buffer, MODE_TEXTSIZE, "GetTheChicken %d", static_cast<int>(limit));
    return buffer;
}

void CModeChicken::cyclelimit() {
    limit = nextlimit(limit, CHICKEN_STEP, CHICKEN_MAX);
}

void CModeChicken::hashstate(CStateHash& hash) const {
    hashplayerslot(hash, winner);
    hashplayerslot(hash, chicken);
    hash.add(limit);
}

void CModeChicken::savestate(CModeState& out) const {
    out.players[0] = snapshotslot(winner);
    out.players[1] = snapshotslot(chicken);
    out.values[0] = limit;
}

void CModeChicken::loadstate(const CModeState& in) {
    winner = snapshotplayer(in.players[0]);
    chicken = snapshotplayer(in.players[1]);
    limit = in.values[0];
}

const char* CModeChicken::targettext(char* buffer) const {
    snprintf(buffer, MODE_TEXTSIZE, "to %d", static_cast<int>(limit));
    return buffer;
}

void CModeChicken::countfigures(int32_t* figures) const {
    const int slot = chicken ? playerslot(chicken) : -1;
    if (slot >= 0) figures[slot]++;
}

const char* CModeChicken::figuretext(int32_t figure, int32_t framems, char* buffer) const {
    // Frames as seconds with one decimal.
    const int32_t tenths = static_cast<int32_t>(static_cast<int64_t>(figure) * framems / 100);
    snprintf(buffer, MODE_TEXTSIZE, "%d.%d s", static_cast<int>(tenths / 10),
             static_cast<int>(tenths % 10));
    return buffer;
}
