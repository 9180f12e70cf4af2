#include "gamesetup.h"

#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "platform/fsound.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool benchstartgame() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (strcmp(maplist.root->filename, "maps/directory is empty") == 0) {
        fprintf(stderr, "bench: no level found; run from the data directory\n");
        return false;
    }
    if (!initvideo(SCREEN_WIDTH, SCREEN_HEIGHT, false)) return false;
    FSOUND_Init(44000, 64, 0);
    keystates = SDL_GetKeyState(nullptr);
    setdefaults();
    creategamemodes();

    SDL_Event key;
    memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_SPACE;
    if (SDL_PushEvent(&key) < 0 || !loadresources()) {
        fprintf(stderr, "bench: loading the game's resources failed\n");
        return false;
    }
    return true;
}

void benchstopgame() {
    deletegamemodes();
    FSOUND_Close();
    closevideo();
}
