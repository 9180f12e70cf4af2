// Choosing a player's image for the frame and drawing it, twice when it straddles the left edge.

#include "core/bounce.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/sprite.h"
#include "player/player.h"

// Frames each image of the running cycle shows after the frame of the change.
static const int32_t DRAW_RUNFRAMES = 4;

// Running cycle toward one facing: image `running` alternates with standing image `standing`.
static void runcycle(CPlayer& p, int32_t standing, int32_t running) {
    if (p.animtimer != 0) {
        p.animtimer--;
        return;
    }
    p.animtimer = DRAW_RUNFRAMES;
    p.spriteindex = p.spriteindex == standing ? running : standing;
}

void CPlayer::choosepose() {
    if (inair) {
        if (inputdir == 1)
            spriteindex = POSE_JUMPING_R;
        else if (inputdir == -1)
            spriteindex = POSE_JUMPING_L;
        else
            spriteindex = POSE_JUMPING_R + (spriteindex & 1);
    } else if (velx > 0.0f) {
        if (inputdir == -1)
            spriteindex = POSE_STOPPING_R;
        else
            runcycle(*this, POSE_STANDING_R, POSE_RUNNING_R);
    } else if (velx < 0.0f) {
        if (inputdir == 1)
            spriteindex = POSE_STOPPING_L;
        else
            runcycle(*this, POSE_STANDING_L, POSE_RUNNING_L);
    } else {
        spriteindex &= 1;
    }
}

void CPlayer::draw() {
    choosepose();
    drawpose();
}

void CPlayer::drawpose() {
    // The image sits one pixel left of and four above the box.
    CSprite* image = sprites[spriteindex];
    const int top = static_cast<int>(y) + yoffset - 4;
    image->draw(static_cast<int>(x) - 1, top);
    if (showmarkers) drawmarker(static_cast<int>(x) - 1, top);
    // The part that has left the screen on the left shows at the right edge.
    if (x < 0.0f) {
        image->draw(static_cast<int>(x + PLAYER_RIGHT) % SCREEN_WIDTH + PLAYER_RIGHTMOST, top);
        if (showmarkers)
            drawmarker(static_cast<int>(x + PLAYER_RIGHT) % SCREEN_WIDTH + PLAYER_RIGHTMOST, top);
    }
}

// Room between the slot number and the top of the player's image (pixels).
static const int MARKER_GAP = 2;

void CPlayer::drawmarker(int imageleft, int imagetop) {
    if (slotnumber < 1 || slotnumber > 4) return;
    char text[2] = {static_cast<char>('0' + slotnumber), '\0'};
    font0.draw(imageleft + (PLAYER_WIDTH + 2) / 2 - font0.width(text) / 2,
               imagetop - font0.height() - MARKER_GAP, text);
}
