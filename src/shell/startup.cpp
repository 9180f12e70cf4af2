#include "shell/startup.h"

#include "core/rng.h"
#include "core/settings.h"
#include "demo/demoplay.h"
#include "demo/demorecord.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "match/checksum.h"
#include "match/match.h"
#include "menu/menu.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/nolimitmode.h"
#include "modes/timemode.h"
#include "online/onlineloop.h"
#include "online/onlinematch.h"
#include "platform/fsound.h"
#include "platform/logstream.h"
#include "platform/quitsignal.h"
#include "player/gamepad.h"
#include "shell/cmdline.h"
#include "shell/datadir.h"
#include "shell/localmatch.h"
#include "shell/settingsfile.h"
#include "shell/windowscale.h"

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

bool startgame() {
    printf("\n---------------- startup ----------------\n");

    bool videook = initvideo(SCREEN_WIDTH, SCREEN_HEIGHT, false, fitwindowscale);
    // The pads before the sound: opening them adds to SDL's settings list, which the
    // audio thread reads without a lock as it starts.
    opengamepads();
    FSOUND_Init(44000, 64, 0);
    keystates = SDL_GetKeyState(nullptr);
    SDL_WM_SetCaption(BOPFRAY_TITLE, "bfy.ico");
    SDL_ShowCursor(SDL_DISABLE);
    printf("\n---------------- loading ----------------\n");

    setdefaults();
    creategamemodes();
    return videook;
}

void stopgame() {
    deletegamemodes();
    FSOUND_Close();
    closevideo();
}

// The loading-failure path: also taken when no window could be opened, since
// nothing may draw to a missing video surface. A failure, so the status says so.
static int shutdownafterloadingerror() {
    printf("\n---------------- ERROR DURING LOADING - SHUTDOWN ----------------\n\n");
    stopgame();
    return exitstatus(1);
}

// The end of every path that got past loading.
static int shutdowngame() {
    savesettingsifchanged();
    printf("\n---------------- shutdown ----------------\n");
    int status = screen ? 0 : 1; // no screen: the video mode was lost, see setvideomode
    stopgame();
    return exitstatus(status);
}

int bopfraymain(int argc, char** argv) {
    ensurestdfds();
    // Warnings come before the log starts: a full pipe on stderr must not stall them.
    guardstderr();
    int status = parsecommandline(argc, argv);
    if (status != CMDLINE_CONTINUE) return status;
    // Every change to the environment comes before the mixer starts loading on a
    // thread of its own, since that thread reads the environment.
    setvideoenvironment();
    setwindowscale(commandline.scale);
    // A demo played back brings its own settings; a timed one runs unseen and unheard.
    if (commandline.timedemo) quiettimedemo();
    FSOUND_Preload(); // while the window opens
    // The level ring scanned maps/ before main, where the game was started.
    bool moved = false;
    if (enterdatadir(commandline.datadir, &moved) != 0) return 2;
    if (moved) maplist.rescan();

    catchquitsignals();
    // The log is the game's only diagnostic: show each line as it happens.
    startlog();

    printf("%s", BANNER_LINE);
    printf(" %s\n", BOPFRAY_TITLE);
    printf("%s", BANNER_LINE);
    const char* demo = commandline.timedemo ? commandline.timedemo : commandline.play;
    if (!startgame()) return shutdownafterloadingerror();
    if (commandline.timedemo) answerloadingwait();
    // The remembered settings (when the player keeps a settings file) and --fullscreen
    // apply before the loading screen shows; full screen as the options line opens it.
    if (!demo) loadsettingsfile(commandline.remember);
    if (commandline.fullscreen) setsetting(SET_FULLSCREEN, 1);
    if (fullscreen) {
        setvideomode(SCREEN_WIDTH, SCREEN_HEIGHT, true);
        setsetting(SET_FULLSCREEN, screen && (screen->flags & SDL_FULLSCREEN) != 0);
    }
    recordpath = commandline.record;
    checksumevery = commandline.checksumevery;
    if (commandline.timedemo) setsetting(SET_SOUND, 0);
    if (!loadresources()) return shutdownafterloadingerror();

    // A quit signal during loading or the splash, or a close at its key wait, ends the
    // game before the menu.
    if (quitsignal || gamestate == GS_QUIT) return shutdowngame();

    printf("\n---------------- ready, steady, go! ----------------\n");
    if (demo) {
        const int demostatus = playdemofile(demo, commandline.timedemo != nullptr);
        const int shutdownstatus = shutdowngame();
        // A quit signal wins over the demo's own verdict: it says how the run ended.
        if (quitsignal) return shutdownstatus;
        return demostatus != 0 ? demostatus : shutdownstatus;
    }
    // An online game asked for on the command line is hosted or joined from the first menu on.
    if (commandline.host) hostonline(commandline.hostport);
    if (commandline.join) joinonline(commandline.joinhost, commandline.joinport);
    runmenu();
    while (gamestate != GS_QUIT) {
        seedrandom(SDL_GetTicks());
        if (gamestate == GS_MENU)
            runmenu();
        else if (gamestate == GS_GAME && onlinematchdue())
            runonlinematch();
        else if (gamestate == GS_GAME)
            runmatch();
    }
    endonline();
    return shutdowngame();
}
