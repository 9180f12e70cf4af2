#include "support/matchrun.h"

#include "core/rng.h"
#include "core/settings.h"
#include "level/map.h"
#include "match/match.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/nolimitmode.h"
#include "modes/timemode.h"
#include "platform/dirsearch.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

const char* const MODE_NAMES[5] = {"frag", "time", "lives", "chicken", "nolimit"};

static std::string mapsdir() {
    return std::string(BOPFRAY_DATA_DIR) + "/maps";
}

const std::vector<std::string>& shippedlevels() {
    static std::vector<std::string> levels;
    if (levels.empty()) levels = findfiles(mapsdir().c_str(), ".map");
    return levels;
}

// The tile types come with every level: a test run before may have cleared them.
void loadshippedlevel(const std::string& name) {
    capturelog([&] {
        map.loadtileset((mapsdir() + "/tileset.tls").c_str(), "/nonexistent.bmp");
        map.loadmap((mapsdir() + "/" + name).c_str());
    });
}

std::unique_ptr<CMode> makemode(const std::string& name) {
    if (name == "frag") return std::unique_ptr<CMode>(new CModeFrag);
    if (name == "lives") return std::unique_ptr<CMode>(new CModeLives);
    if (name == "chicken") {
        std::unique_ptr<CModeChicken> m(new CModeChicken);
        m->limit = 1000;
        return std::unique_ptr<CMode>(m.release());
    }
    if (name == "time") return std::unique_ptr<CMode>(new CModeTime);
    return std::unique_ptr<CMode>(new CModeNoLimit);
}

// One step of a small integer hash, so that controls need no state between frames.
static uint32_t mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

CFrameControls madeupcontrols(uint32_t seed, CFrameControls mask, uint32_t frame) {
    CFrameControls c = 0;
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        // Each slot holds its keys for a stretch of 4 to 19 frames, stretches differing
        // per slot; the stretch's number picks the keys.
        const uint32_t salt = mix(seed * 4u + static_cast<uint32_t>(slot));
        const uint32_t span = 4 + salt % 16;
        const uint32_t keys = mix(salt ^ ((frame + salt) / span)) & CONTROL_ALL;
        c = static_cast<CFrameControls>(c | keys << (CONTROL_BITS * slot));
    }
    return static_cast<CFrameControls>(c & mask);
}

void startmatch(CMode* mode, int cpus, unsigned seed) {
    currentmode = mode;
    numplayers = 4;
    numcpus = cpus;
    seedrandom(seed);
    setupmatch();
}
