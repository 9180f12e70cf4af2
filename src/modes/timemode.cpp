#include "modes/timemode.h"

#include "core/bounce.h"
#include "core/statehash.h"
#include "gfx/font.h"
#include "gfx/video.h"
#include "player/player.h"

#include <cstdio>

// A second of this mode is 63 frames: 62 frames of countdown plus the frame that finds
// the counter at 0 (about 1.008 s at 16 ms a frame).
static const int32_t TIME_FRAMES_PER_SECOND = 63;
// The timelimit steps through 30, 60, ... 240 seconds and back to 30.
static const int32_t TIME_STEP = 30;
static const int32_t TIME_MAX = 240;

void CModeTime::init() {
    timeleft = limit;
    framesleft = TIME_FRAMES_PER_SECOND - 1;
}

void CModeTime::update() {
    if (timeleft > 0) {
        if (framesleft > 0) {
            framesleft--;
        } else {
            framesleft = TIME_FRAMES_PER_SECOND - 1;
            timeleft--;
        }
    } else if (timeleft == 0) {
        // One frame after the last second ran out: kills in that frame still counted.
        gameover = true;
        timeleft = -1;
    }
}

const char* CModeTime::clocktext(char* buffer) const {
    if (timeleft > 0)
        snprintf(buffer, MODE_TEXTSIZE, "%d seconds left", static_cast<int>(timeleft));
    else
        snprintf(buffer, MODE_TEXTSIZE, "game over");
    return buffer;
}

void CModeTime::draw() {
    char text[MODE_TEXTSIZE];
    clocktext(text);
    // Top right corner of the screen; the clock does not bounce with the playfield.
    font0.draw(SCREEN_WIDTH - font0.width(text), 0, text);
}

bool CModeTime::onkill(CPlayer* killer, CPlayer* /*victim*/) {
    if (timeleft == -1) killer->score->score--; // time is up: take the stomp's point back
    return false;
}

const char* CModeTime::menutext(char* buffer) {
    snprintf(buffer, MODE_TEXTSIZE, "timelimit %d seconds", static_cast<int>(limit));
    return buffer;
}

void CModeTime::cyclelimit() {
    limit = nextlimit(limit, TIME_STEP, TIME_MAX);
}

void CModeTime::hashstate(CStateHash& hash) const {
    hash.add(limit);
    hash.add(timeleft);
    hash.add(framesleft);
}

void CModeTime::savestate(CModeState& out) const {
    out.values[0] = limit;
    out.values[1] = timeleft;
    out.values[2] = framesleft;
}

void CModeTime::loadstate(const CModeState& in) {
    limit = in.values[0];
    timeleft = in.values[1];
    framesleft = in.values[2];
}

const char* CModeTime::targettext(char* buffer) const {
    const int left = timeleft > 0 ? static_cast<int>(timeleft) : 0;
    snprintf(buffer, MODE_TEXTSIZE, "%d:%02d left", left / 60, left % 60);
    return buffer;
}
