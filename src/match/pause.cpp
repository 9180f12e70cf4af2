#include "match/pause.h"

#include "gfx/font.h"
#include "gfx/video.h"
#include "platform/music.h"
#include "player/gamepad.h"

bool paused = false; // toggled by pauseevent, cleared by resetmatch

bool pauseevent(const SDL_Event& event) {
    if ((event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_p) || gamepadpausepress(event)) {
        paused = !paused;
        lowermusic(paused);
        return true;
    }
    // Only the keyboard focus and the window's visibility count: the mouse pointer
    // leaving the window is no reason to stop.
    if (event.type == SDL_ACTIVEEVENT && event.active.gain == 0 &&
        (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))) {
        paused = true;
        lowermusic(true);
        return true;
    }
    return false;
}

void drawpaused() {
    static const char* const TEXT = "paused";
    font2.draw(SCREEN_WIDTH / 2 - font2.width(TEXT) / 2, SCREEN_HEIGHT / 2 - font2.height() / 2,
               TEXT);
}
