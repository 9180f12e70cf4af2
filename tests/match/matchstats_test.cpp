// The statistics of a match against what its frames show: a recorded golden match is
// replayed and watched frame by frame from outside (scores, respawns, streaks), and the
// figures counted during the replay must agree, while the replay still reaches the
// demo's own checksum. Also the sampling of scores over a long match.

#include "core/bounce.h"
#include "core/rng.h"
#include "core/settings.h"
#include "demo/demo.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/sprite.h"
#include "match/checksum.h"
#include "match/controls.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/matchsettings.h"
#include "match/matchstats.h"
#include "modes/mode.h"
#include "player/player.h"
#include "support/headlessmatch.h"
#include "support/matchrun.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class MatchStatsTest : public CHeadlessMatchTest {
  protected:
    void SetUp() override {
        CHeadlessMatchTest::SetUp();
        for (int i = 0; i < NUM_GAMEMODES; i++) {
            kept[i] = gamemodes[i];
            modes[i] = makemode(MODE_NAMES[i]);
            gamemodes[i] = modes[i].get();
        }
        // The texts of a stomp rise from where the real fonts centre them.
        for (int i = 0; i < 3; i++) {
            keptfonts[i] = fonts[i].data;
            fonts[i].data = nullptr;
            const std::string path =
                std::string(BOPFRAY_DATA_DIR) + "/gfx/fonts/font" + std::to_string(i) + ".bmp";
            capturelog([&] { ASSERT_TRUE(fonts[i].load(path.c_str())) << path; });
        }
        // The clouds drift round by their own width.
        for (int i = 0; i < CLOUD_KINDS; i++) {
            const std::string path =
                std::string(BOPFRAY_DATA_DIR) + "/gfx/cloud" + std::to_string(i + 1) + ".bmp";
            capturelog([&] {
                ASSERT_TRUE(spr_cloud[i].loadcolorkeyed(path.c_str(), 255, 0, 255)) << path;
            });
        }
    }
    void TearDown() override {
        CHeadlessMatchTest::TearDown();
        for (int i = 0; i < NUM_GAMEMODES; i++)
            gamemodes[i] = kept[i];
        for (int i = 0; i < 3; i++) {
            fonts[i].free();
            fonts[i].data = keptfonts[i];
        }
        for (CSprite& cloud : spr_cloud)
            cloud.free();
        numplayers = 2;
        numcpus = 0;
    }

    // Loads a golden demo and puts the game into its settings and level, as --play does.
    CDemo golden(const char* name) {
        CDemo demo;
        char error[DEMO_ERRORSIZE] = "";
        const std::string path = std::string(BOPFRAY_SOURCE_DIR) + "/tests/demos/" + name;
        EXPECT_TRUE(loaddemo(path.c_str(), &demo, error, sizeof error)) << error;
        const std::string level = demo.settings.levelname;
        loadshippedlevel(level.substr(level.find_last_of('/') + 1));
        applymatchsettings(demo.settings);
        seedrandom(demo.settings.seed);
        return demo;
    }

    CMode* kept[NUM_GAMEMODES] = {};
    CFontData* keptfonts[3] = {};
    std::unique_ptr<CMode> modes[NUM_GAMEMODES];
};

// Every slot's score now.
std::vector<int32_t> currentscores() {
    std::vector<int32_t> points;
    for (const CScore& s : scores)
        points.push_back(s.score);
    return points;
}

// The player in a slot, or null once it has left the match.
CPlayer* inslot(int slot) {
    for (int i = 0; i < players.count; i++)
        if (playerslot(players.list[i]) == slot) return players.list[i];
    return nullptr;
}

// A player that was just respawned: put back at rest in the air with its streak gone.
// A killer bounces off with the same speed up but keeps its streak and its run.
bool respawned(const CPlayer* p) {
    return p->vely == -4.5f && p->velx == 0.0f && p->streak == 0 && p->airstreak == 0 && p->inair;
}

TEST_F(MatchStatsTest, AGoldenFragMatchCountsWhatItsFramesShow) {
    const CDemo demo = golden("frag.bfd");
    ASSERT_EQ(demo.settings.numplayers, 4);
    setupmatch();
    const int n = players.count;

    // What the frames show, counted from outside: a frag scores only by a kill, and a
    // victim is respawned in the frame it is killed, except by the deciding kill.
    int32_t kills[PLAYER_SLOTS] = {}, deaths[PLAYER_SLOTS] = {};
    int32_t killsof[PLAYER_SLOTS][PLAYER_SLOTS] = {};
    int32_t streak[PLAYER_SLOTS] = {}, beststreak[PLAYER_SLOTS] = {};
    int32_t fieldstreak[PLAYER_SLOTS] = {}; // the players' own streak, highest seen
    std::vector<std::vector<int32_t>> scoresafter(1, currentscores());
    int winner = -1;
    int32_t decidedframe = 0;
    int ambiguous = 0;
    for (uint32_t f = 0; f < demo.frames.size(); f++) {
        int32_t before[PLAYER_SLOTS];
        for (int s = 0; s < PLAYER_SLOTS; s++)
            before[s] = scores[s].score;
        const bool wasover = gameover;
        stepframe(countcontrols(demo.frames[f]));
        scoresafter.push_back(currentscores());
        if (wasover) continue;
        std::vector<int> killers, victims;
        for (int s = 0; s < n; s++) {
            for (int32_t k = before[s]; k < scores[s].score; k++)
                killers.push_back(s);
            const CPlayer* p = inslot(s);
            if (p && respawned(p)) victims.push_back(s);
            if (p && p->streak > fieldstreak[s]) fieldstreak[s] = p->streak;
        }
        if (gameover) {
            // The deciding kill: its victim left with every other player.
            ASSERT_EQ(killers.size(), 1u) << "frame " << f;
            winner = killers[0];
            decidedframe = static_cast<int32_t>(f + 1);
        } else {
            ASSERT_EQ(killers.size(), victims.size()) << "frame " << f;
        }
        for (size_t i = 0; i < victims.size(); i++) {
            const int k = killers.size() == 1 ? killers[0] : killers[i];
            if (killers.size() > 1 && victims.size() > 1) ambiguous++;
            killsof[k][victims[i]]++;
            deaths[victims[i]]++;
        }
        for (int k : killers) {
            kills[k]++;
            streak[k]++;
            if (streak[k] > beststreak[k]) beststreak[k] = streak[k];
        }
        for (int v : victims)
            streak[v] = 0;
    }
    ASSERT_GE(winner, 0) << "the golden frag match is decided";
    ASSERT_EQ(ambiguous, 0) << "two killers and two victims in one frame: pair them otherwise";
    EXPECT_EQ(matchchecksum(), demo.finalchecksum) << "counting changed the match";

    const CMatchStats& st = matchstats;
    EXPECT_TRUE(st.decided);
    EXPECT_EQ(st.frames, decidedframe);
    int32_t killtotal = 0, deathtotal = 0;
    for (int s = 0; s < n; s++) {
        SCOPED_TRACE("slot " + std::to_string(s));
        EXPECT_EQ(st.kills[s], kills[s]);
        EXPECT_EQ(st.kills[s], scores[s].score) << "a frag is a kill";
        EXPECT_EQ(st.beststreak[s], beststreak[s]);
        EXPECT_EQ(st.beststreak[s], fieldstreak[s] > streak[s] ? fieldstreak[s] : streak[s]);
        EXPECT_EQ(st.lastscores[s], scores[s].score);
        EXPECT_EQ(st.cpu[s], s >= n - demo.settings.numcpus);
        killtotal += st.kills[s];
        deathtotal += st.deaths[s];
        for (int v = 0; v < n; v++) {
            // The deciding kill is the one the outside count cannot pair.
            const int32_t extra = st.killsof[s][v] - killsof[s][v];
            if (s == winner)
                EXPECT_TRUE(extra == 0 || extra == 1) << "victim " << v;
            else
                EXPECT_EQ(extra, 0) << "victim " << v;
        }
    }
    EXPECT_EQ(killtotal, deathtotal);
    int32_t unpaired = 0;
    for (int v = 0; v < n; v++) {
        int32_t column = 0;
        for (int k = 0; k < n; k++)
            column += st.killsof[k][v];
        EXPECT_EQ(column, st.deaths[v]) << "victim " << v;
        EXPECT_TRUE(st.deaths[v] - deaths[v] == 0 || st.deaths[v] - deaths[v] == 1);
        unpaired += st.deaths[v] - deaths[v];
    }
    EXPECT_EQ(unpaired, 1) << "only the deciding kill's victim is unseen from outside";
    EXPECT_EQ(st.kills[winner], demo.settings.limit);

    // Every sample is the scores after its frame.
    ASSERT_GT(st.samplecount, 1);
    for (int i = 0; i < st.samplecount; i++) {
        const size_t frame = static_cast<size_t>(i) * st.sampleevery;
        ASSERT_LE(frame, static_cast<size_t>(st.frames));
        for (int s = 0; s < PLAYER_SLOTS; s++)
            EXPECT_EQ(st.samples[i][s], scoresafter[frame][s]) << "sample " << i;
    }
    EXPECT_GT(static_cast<int64_t>(st.samplecount) * st.sampleevery, st.frames - st.sampleevery)
        << "a sample is missing at the end";
}

// In the chicken mode a point comes with every frame as the chicken and with every kill,
// so the time as the chicken is what is left of the score after the kills.
TEST_F(MatchStatsTest, AGoldenChickenMatchCountsTheTimeAsTheChicken) {
    const CDemo demo = golden("chicken.bfd");
    setupmatch();
    for (CFrameControls c : demo.frames)
        stepframe(countcontrols(c));
    EXPECT_EQ(matchchecksum(), demo.finalchecksum) << "counting changed the match";
    int32_t chickenframes = 0;
    for (int s = 0; s < demo.settings.numplayers; s++) {
        EXPECT_EQ(matchstats.figures[s], matchstats.lastscores[s] - matchstats.kills[s])
            << "slot " << s;
        chickenframes += matchstats.figures[s];
    }
    // Someone is the chicken from the first kill on, every frame.
    EXPECT_GT(chickenframes, 0);
    EXPECT_LE(chickenframes, matchstats.frames);
    EXPECT_EQ(matchstats.frames, static_cast<int32_t>(demo.frames.size()));
    char text[MODE_TEXTSIZE];
    EXPECT_STREQ(currentmode->figuretext(625, FRAME_MS, text), "10.0 s") << "625 frames of 16 ms";
}

// A long match keeps every sample in step with its frame: full, every other one goes
// and the rest are twice as far apart.
TEST_F(MatchStatsTest, SamplesOfALongMatchStayInStep) {
    loadshippedlevel(shippedlevels()[0]);
    std::unique_ptr<CMode> mode = makemode("nolimit");
    startmatch(mode.get(), 4, 11);
    std::vector<std::vector<int32_t>> after(1, currentscores());
    const int frames = STATS_FIRSTEVERY * STATS_SAMPLES * 3 + 5; // two halvings
    for (int f = 0; f < frames; f++) {
        simulateframe(0);
        after.push_back(currentscores());
    }
    const CMatchStats& st = matchstats;
    EXPECT_FALSE(st.decided);
    EXPECT_EQ(st.frames, frames);
    EXPECT_EQ(st.sampleevery, STATS_FIRSTEVERY * 4);
    EXPECT_EQ(st.samplecount, frames / st.sampleevery + 1);
    int32_t killtotal = 0;
    for (int i = 0; i < st.samplecount; i++)
        for (int s = 0; s < PLAYER_SLOTS; s++)
            EXPECT_EQ(st.samples[i][s], after[static_cast<size_t>(i) * st.sampleevery][s])
                << "sample " << i << " slot " << s;
    for (int s = 0; s < PLAYER_SLOTS; s++) {
        killtotal += st.kills[s];
        EXPECT_EQ(st.kills[s], scores[s].score) << "every point of this mode is a kill";
        EXPECT_EQ(sampledscore(s, st.frames), scores[s].score);
    }
    EXPECT_GT(killtotal, 0) << "four computer players kill in a long match";
}

} // namespace
