// A joiner's taking of the host's terms, the host's making of them, and the joiner's own
// settings kept meanwhile and put back after.
#include "online/onlinesettings.h"

#include "core/commandline.h"
#include "core/settings.h"
#include "demo/demo.h"
#include "demo/demoplay.h"
#include "demo/demorecord.h"
#include "level/maplist.h"
#include "modes/mode.h"

#include "player/player.h"
#include "player/steermemory.h"

#include <cstdio>
#include <cstring>

// A joiner's own settings and level, put back after the host's match: the host's
// terms change them only for the match.
struct COwnSettings {
    bool kept = false;
    CMatchSettings settings;        // players, computers, steering, mode, limit, countdown
    CMapListEntry* level = nullptr; // the level the menu had selected
};
static COwnSettings ownsettings; // filled when a joiner accepts terms, emptied when put back

void keepownsettings() {
    if (ownsettings.kept) return;
    ownsettings.kept = true;
    // Only the settings are put back, and the level by its entry: a level file that
    // cannot be hashed is no matter here.
    char unused[DEMO_ERRORSIZE];
    makematchsettings(&ownsettings.settings, unused, sizeof unused);
    ownsettings.level = maplist.current;
}

void restoreownsettings() {
    if (!ownsettings.kept) return;
    ownsettings.kept = false;
    applymatchsettings(ownsettings.settings);
    if (ownsettings.level) uselevel(ownsettings.level);
}

bool onlinetermsheld() {
    return ownsettings.kept;
}

bool makeonlineterms(COnlineTerms* terms, char* error, size_t errorsize) {
    if (!makematchsettings(&terms->header, error, errorsize)) return false;
    if (commandline.inputdelay >= 0) terms->delay = commandline.inputdelay;
    terms->droppedtocomputer = !commandline.droppedleave;
    return true;
}

bool acceptonlineterms(const COnlineTerms& terms, char* why, size_t whysize) {
    const CMatchSettings& h = terms.header;
    const unsigned faults = checkmatchsettings(h);
    if (faults & SETTINGS_OTHERGAME) {
        snprintf(why, whysize, "the game versions differ");
        return false;
    }
    if (faults) {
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
    applymatchsettings(h);
    return true;
}
