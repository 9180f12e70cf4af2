/*
 * Brings the game up for a benchmark, takes it down again, and builds one repeatable busy match.
 * benchstartgame must succeed before busymatch, which uses the loaded font and sprites. busymatch
 * leaves its match set up, so the caller ends it with cleanupmatch before benchstopgame.
 */
#include "gamesetup.h"

#include "core/rng.h"
#include "core/settings.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "match/framestep.h"
#include "match/match.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool benchstartgame() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // An empty level ring shows as this placeholder name in its root entry; nothing has started
    // yet, so there is nothing to stop.
    if (strcmp(maplist.root->filename, "maps/directory is empty") == 0) {
        fprintf(stderr, "bench: no level found; run from the data directory\n");
        return false;
    }
    if (!startgame()) {
        fprintf(stderr, "bench: no window could be opened\n");
        stopgame();
        return false;
    }

    SDL_Event key;
    memset(&key, 0, sizeof key);
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_SPACE;
    // The key is queued first, as loadresources would otherwise wait for one that never comes.
    if (SDL_PushEvent(&key) < 0 || !loadresources()) {
        fprintf(stderr, "bench: loading the game's resources failed\n");
        stopgame();
        return false;
    }
    return true;
}

void benchstopgame() {
    stopgame();
}

// A chicken-mode match after a few hundred frames, topped up to 40 effects.
void busymatch() {
    numplayers = 4;
    numcpus = 4;
    currentmodeindex = 3;
    currentmode = gamemodes[currentmodeindex];
    // Seeded before setupmatch so that set-up draws the same random numbers each time.
    seedrandom(1);
    setupmatch();
    for (int i = 0; i < 300; i++)
        stepframe(0);
    // Odd counts add a text, even ones a corpse: from 10 effects, 15 of each.
    while (eyecandy.count < 40) {
        const int x = randomnumber() % SCREEN_WIDTH;
        if (eyecandy.count % 2)
            eyecandy.add(new CEyecandyText(&font0, x, 300, "killingspree", -4.0f));
        else
            eyecandy.add(new CEyecandyCorpse(&spr_player[POSE_DEAD], static_cast<float>(x),
                                             static_cast<float>(randomnumber() % 200)));
    }
}
