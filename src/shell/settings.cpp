#include "shell/settings.h"

#include "player/keybindings.h"
#include "player/smartsteer.h"

int numplayers = 2;
int numcpus = 0;
bool showfps = false;
bool soundon = true;
bool mousecontrol = true;
bool fullscreen = false;
int volume = 100;         // changed by the options page and the settings file
bool showmarkers = false; // changed by the options page and the settings file
int gamestate = GS_MENU;
Uint8* keystates = nullptr;

CMode* gamemodes[NUM_GAMEMODES] = {};
CMode* currentmode = nullptr;
int currentmodeindex = 0;

void setdefaults() {
    numplayers = 2;
    numcpus = 0;
    showfps = false;
    soundon = true;
    gamestate = GS_MENU;
    mousecontrol = true;
    fullscreen = false;
    volume = 100;
    showmarkers = false;
    setdefaultkeys();
    smartcpu = false;
}
