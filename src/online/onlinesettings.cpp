// A joiner's taking of the host's terms, the host's making of them, and the joiner's own
// settings kept meanwhile and put back after.
#include "online/onlinesettings.h"

#include "core/settings.h"
#include "demo/demo.h"
#include "demo/demoplay.h"
#include "demo/demorecord.h"
#include "level/maplist.h"
#include "modes/mode.h"
#include "online/onlinematch.h"
#include "player/player.h"
#include "player/smartsteer.h"
#include "shell/cmdline.h"

#include <cstdio>
#include <cstring>

// A joiner's own settings and level, put back after the host's match: the host's
// terms change them only for the match.
struct COwnSettings {
    bool kept = false;
    int numplayers = 0, numcpus = 0, modeindex = 0;
    int32_t limit = 0, winnertimer = 0;
    bool smartcpu = false;
    CMapListEntry* level = nullptr;
};
static COwnSettings ownsettings; // filled when a joiner accepts terms, emptied when put back

void keepownsettings() {
    if (ownsettings.kept) return;
    ownsettings.kept = true;
    ownsettings.numplayers = numplayers;
    ownsettings.numcpus = numcpus;
    ownsettings.modeindex = currentmodeindex;
    int32_t* limit = currentmode ? currentmode->limitfield() : nullptr;
    ownsettings.limit = limit ? *limit : 0;
    ownsettings.winnertimer = winnertimer;
    ownsettings.smartcpu = smartcpu;
    ownsettings.level = maplist.current;
}

void restoreownsettings() {
    if (!ownsettings.kept) return;
    ownsettings.kept = false;
    numplayers = ownsettings.numplayers;
    numcpus = ownsettings.numcpus;
    currentmodeindex = ownsettings.modeindex;
    currentmode = gamemodes[currentmodeindex];
    if (int32_t* limit = currentmode->limitfield()) *limit = ownsettings.limit;
    winnertimer = ownsettings.winnertimer;
    smartcpu = ownsettings.smartcpu;
    if (ownsettings.level) uselevel(ownsettings.level);
}

bool onlinetermsheld() {
    return ownsettings.kept;
}

bool makeonlineterms(COnlineTerms* terms, char* error, size_t errorsize) {
    if (!capturedemoheader(&terms->header, error, errorsize)) return false;
    if (commandline.inputdelay >= 0) terms->delay = commandline.inputdelay;
    terms->droppedtocomputer = !commandline.droppedleave;
    return true;
}

bool acceptonlineterms(const COnlineTerms& terms, char* why, size_t whysize) {
    const CDemo& h = terms.header;
    if (strncmp(h.gameversion, DEMO_GAMEVERSION, sizeof h.gameversion) != 0) {
        snprintf(why, whysize, "the game versions differ");
        return false;
    }
    const bool settingsok = h.numplayers >= 2 && h.numplayers <= PLAYER_SLOTS && h.numcpus >= 0 &&
                            h.numcpus <= PLAYER_SLOTS &&
                            (h.numcpus == 0 || h.numplayers == PLAYER_SLOTS) && h.modeindex >= 0 &&
                            h.modeindex < NUM_GAMEMODES && h.winnertimer >= 0;
    if (!settingsok || strnlen(h.levelname, sizeof h.levelname) == sizeof h.levelname) {
        snprintf(why, whysize, "the host's settings are out of range for the joiner");
        return false;
    }
    CMapListEntry* level = findlevel(h.levelname);
    if (!level) {
        snprintf(why, whysize, "the joiner has no level %.100s", h.levelname);
        return false;
    }
    uint64_t hash = 0;
    if (!hashfile(level->filename, &hash) || hash != h.levelhash) {
        snprintf(why, whysize, "the joiner's level %.100s differs from the host's", h.levelname);
        return false;
    }
    keepownsettings();
    uselevel(level);
    if (tiletypehash() != h.tilesethash) {
        restoreownsettings();
        snprintf(why, whysize, "the joiner's tile types differ from the host's");
        return false;
    }
    usedemosettings(h);
    return true;
}
