#include "shell/startup.h"

#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/checksum.h"
#include "match/demoplay.h"
#include "match/demorecord.h"
#include "match/match.h"
#include "match/rng.h"
#include "menu/menu.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/nolimitmode.h"
#include "modes/timemode.h"
#include "platform/fsound.h"
#include "shell/cmdline.h"
#include "shell/settings.h"

#include <cstdio>
#include <cstdlib>

// 79 dashes: the banner's frame.
static const char* const BANNER_LINE =
    "-------------------------------------------------------------------------------\n";

void creategamemodes() {
    gamemodes[0] = new CModeFrag;
    gamemodes[1] = new CModeTime;
    gamemodes[2] = new CModeLives;
    gamemodes[3] = new CModeChicken;
    gamemodes[4] = new CModeNoLimit;
    currentmodeindex = 0;
    currentmode = gamemodes[0];
}

void deletegamemodes() {
    for (CMode*& mode : gamemodes) {
        delete mode;
        mode = nullptr;
    }
    currentmode = nullptr;
}

// The loading-failure path: also taken when no window could be opened, since
// nothing may draw to a missing video surface.
static int shutdownafterloadingerror() {
    printf("\n---------------- ERROR DURING LOADING - SHUTDOWN ----------------\n\n");
    deletegamemodes();
    FSOUND_Close();
    return 0;
}

int bopfraymain(int argc, char** argv) {
    int status = parsecommandline(argc, argv);
    if (status != CMDLINE_CONTINUE) return status;

    // The log is the game's only diagnostic: show each line as it happens.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    printf("%s", BANNER_LINE);
    printf(" %s\n", BOPFRAY_TITLE);
    printf("%s", BANNER_LINE);
    printf("\n---------------- startup ----------------\n");

    const char* demo = commandline.timedemo ? commandline.timedemo : commandline.play;
    if (commandline.timedemo) quiettimedemo();
    bool videook = initvideo(SCREEN_WIDTH, SCREEN_HEIGHT, false);
    FSOUND_Init(44000, 64, 0);
    if (commandline.timedemo && videook) answerloadingwait();
    keystates = SDL_GetKeyState(nullptr);
    SDL_WM_SetCaption(BOPFRAY_TITLE, "bfy.ico");
    SDL_ShowCursor(SDL_DISABLE);
    printf("\n---------------- loading ----------------\n");

    setdefaults();
    creategamemodes();
    recordpath = commandline.record;
    checksumevery = commandline.checksumevery;
    if (commandline.timedemo) soundon = false;

    if (!videook || !loadresources()) return shutdownafterloadingerror() + (demo ? 1 : 0);

    printf("\n---------------- ready, steady, go! ----------------\n");
    if (demo) {
        status = playdemofile(demo, commandline.timedemo != nullptr);
        printf("\n---------------- shutdown ----------------\n");
        deletegamemodes();
        FSOUND_Close();
        return status;
    }
    runmenu();
    while (gamestate != GS_QUIT) {
        seedrandom(SDL_GetTicks());
        if (gamestate == GS_MENU)
            runmenu();
        else if (gamestate == GS_GAME)
            runmatch();
    }

    printf("\n---------------- shutdown ----------------\n");
    deletegamemodes();
    FSOUND_Close();
    return 0;
}
