#include "core/bounce.h"

int startplayercount = 0;  // set by setupmatch
bool gameover = false;     // set by the game mode, cleared by setupmatch
Uint16 yoffset = 0;        // advanced by the bounce step each frame
bool bouncing = false;     // set by startbounce, cleared when the bounce lands
float bouncespeed = 0.0f;  // renewed by startbounce, slowed each frame
float bounceheight = 0.0f; // follows bouncespeed

// A stomp no longer lifts the playfield once it is this far down (pixels).
static const Uint16 BOUNCE_CEILING = 220;
// A stomp throws the playfield down at this speed, which each frame then loses this much:
// a bounce alone lasts ten frames and reaches 20 pixels (pixels per frame, per frame).
static const float BOUNCE_SPEED = 10.0f;
static const float BOUNCE_SLOWDOWN = 2.0f;

void startbounce() {
    if (yoffset < BOUNCE_CEILING) {
        bouncing = true;
        bouncespeed = BOUNCE_SPEED;
    }
}

void advancebounce() {
    if (!bouncing) return;
    bouncespeed -= BOUNCE_SLOWDOWN;
    bounceheight += bouncespeed;
    yoffset = static_cast<Uint16>(static_cast<int>(bounceheight));
    if (bounceheight < 0.0f) resetbounce();
}

void resetbounce() {
    yoffset = 0;
    bounceheight = 0.0f;
    bouncespeed = 0.0f;
    bouncing = false;
}
