// The part of the game's start-up that no loading work can shorten: started like the
// game and linked against the same libraries, it opens the window and the sound
// device as the game's start-up does, says so on its output and waits to be stopped.
// bench/gamebench.py times it beside the game's start-up.
#include "gfx/video.h"
#include "platform/fsound.h"

#include <cstdio>

int main() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvideoenvironment(); // before the first thread, as in the game
    FSOUND_Preload();
    bool videook = initvideo(SCREEN_WIDTH, SCREEN_HEIGHT, false);
    FSOUND_Init(44000, 64, 0);
    printf("%s\n", videook ? "window and sound open" : "no window");
    for (;;)
        SDL_Delay(100);
}
