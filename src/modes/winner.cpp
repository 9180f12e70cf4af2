#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "modes/mode.h"
#include "player/player.h"

int32_t winnertimer = 0; // counted down by showwinner, reloaded when a text rises

// Frames between two "winner" texts; one more frame spawns the text itself.
static const int32_t WINNER_PAUSE = 20;
// Initial speed of a "winner" text, pixels per frame upward.
static const float WINNER_VELY = -9.0f;

void CPlayer::showwinner() {
    if (winnertimer > 0) {
        winnertimer--;
        return;
    }
    eyecandy.add(new CEyecandyText(&font2, static_cast<int>(x) + PLAYER_MIDDLE, static_cast<int>(y),
                                   "winner", WINNER_VELY));
    winnertimer = WINNER_PAUSE;
}
