// Long runs of whole matches (no drawing, no pacing) with computer players on every
// shipped level in every mode, checking after every frame what must always hold, and
// that the match is decided exactly from the frame its mode's rule is met.

#include "core/rng.h"
#include "core/settings.h"
#include "effects/eyecandy.h"
#include "level/map.h"
#include "match/match.h"
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/nolimitmode.h"
#include "modes/timemode.h"
#include "platform/dirsearch.h"
#include "player/player.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

int soakframes() {
    const char* v = getenv("BOPFRAY_SOAK_FRAMES");
    return v ? atoi(v) : 100000;
}

// The time mode's second, in frames.
const int TIME_SECOND_FRAMES = 63;

bool anyscorereaches(int32_t limit) {
    for (int i = 0; i < startplayercount; i++)
        if (scores[i].score >= limit) return true;
    return false;
}

struct ModeCase {
    const char* name;
    CMode* (*make)();
    int playersleft; // players a decided match leaves; 0 when the mode never decides
    // Whether the mode's rule is met after the frame of that index (from 0): the match
    // must be decided from that frame on, and not before.
    bool (*ruleismet)(CMode* mode, int frame);
};

const ModeCase MODES[] = {
    {"frag", [] { return static_cast<CMode*>(new CModeFrag); }, 1,
     [](CMode* m, int) { return anyscorereaches(static_cast<CModeFrag*>(m)->limit); }},
    // The last second runs out after limit * 63 frames; the next frame decides.
    {"time", [] { return static_cast<CMode*>(new CModeTime); }, 4,
     [](CMode* m, int frame) {
         return frame >= static_cast<CModeTime*>(m)->limit * TIME_SECOND_FRAMES;
     }},
    {"lives", [] { return static_cast<CMode*>(new CModeLives); }, 1,
     [](CMode*, int) { return players.count == 1; }},
    {"chicken", [] { return static_cast<CMode*>(new CModeChicken); }, 1,
     [](CMode* m, int) {
         const CModeChicken* c = static_cast<CModeChicken*>(m);
         return c->chicken && c->chicken->score->score >= c->limit;
     }},
    {"nolimit", [] { return static_cast<CMode*>(new CModeNoLimit); }, 0,
     [](CMode*, int) { return false; }},
};

bool listed(CPlayer* p) {
    for (int i = 0; i < players.count; i++)
        if (players.list[i] == p) return true;
    return false;
}

// A mode's own pointers to players must always point at players still in the match.
bool nodangling(CMode* mode) {
    auto ok = [](CPlayer* p) { return !p || listed(p); };
    if (auto* m = dynamic_cast<CModeFrag*>(mode)) return ok(m->winner);
    if (auto* m = dynamic_cast<CModeLives*>(mode)) return ok(m->winner);
    if (auto* m = dynamic_cast<CModeChicken*>(mode)) return ok(m->winner) && ok(m->chicken);
    return true;
}

} // namespace

class SoakTest : public testing::TestWithParam<ModeCase> {
  protected:
    void TearDown() override {
        cleanupmatch();
        currentmode = nullptr;
    }
};

TEST_P(SoakTest, ComputerPlayersOnEveryLevel) {
    testvideo();
    Uint8 keys[SDLK_LAST] = {};
    keystates = keys;
    soundon = false;
    const std::string maps = std::string(BOPFRAY_DATA_DIR) + "/maps";
    std::vector<std::string> levels = findfiles(maps.c_str(), ".map");
    ASSERT_FALSE(levels.empty()) << "no levels in " << maps;
    capturelog([&] { map.loadtileset((maps + "/tileset.tls").c_str(), "/nonexistent.bmp"); });

    const ModeCase& mc = GetParam();
    const int frames = soakframes();
    int decided = 0; // levels on which the match was decided
    for (const std::string& level : levels) {
        SCOPED_TRACE(mc.name + std::string(" on ") + level);
        capturelog([&] { map.loadmap((maps + "/" + level).c_str()); });
        std::unique_ptr<CMode> mode(mc.make());
        currentmode = mode.get();
        numplayers = 4;
        numcpus = 4;
        seedrandom(1234);
        setupmatch();
        for (int frame = 0; frame < frames; frame++) {
            moveplayers();
            // Positions hold after the motion step; pushing apart may overshoot until
            // the next one wraps or stops the player.
            for (int i = 0; i < players.count; i++) {
                const CPlayer* p = players.list[i];
                ASSERT_GE(p->x, -29.0f) << "frame " << frame;
                ASSERT_LT(p->x, 611.0f) << "frame " << frame;
                ASSERT_LE(p->vely, 32.0f) << "frame " << frame;
            }
            settleframe();
            ASSERT_GE(players.count, 1);
            ASSERT_LE(players.count, 4);
            ASSERT_LE(eyecandy.count, EYECANDY_MAX);
            ASSERT_TRUE(nodangling(currentmode)) << "frame " << frame;
            ASSERT_EQ(gameover, mc.ruleismet(currentmode, frame))
                << "frame " << frame << ": the match must be decided exactly when " << mc.name
                << "'s rule is met";
        }
        if (gameover) {
            decided++;
            EXPECT_EQ(players.count, mc.playersleft);
        }
        if (mc.playersleft == 0) {
            EXPECT_FALSE(gameover);
        }
        if (mc.playersleft == 0 || mc.playersleft == 4) {
            EXPECT_EQ(players.count, 4);
        }
        cleanupmatch();
        currentmode = nullptr;
    }
    // The rule must be met somewhere, or the check above never saw a decision. The
    // computer players reach every deciding mode's limit within 10000 frames on several
    // shipped levels (some levels keep them apart for good).
    if (mc.playersleft != 0 && frames >= 10000) {
        EXPECT_GT(decided, 0) << mc.name << " decided no match in " << frames << " frames";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SoakTest, testing::ValuesIn(MODES),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });
