// Four computer players run on every shipped level and on a seam fixture; the motion step
// must keep them inside the screen's bounds and the effects inside their container.

#include "core/rng.h"
#include "effects/eyecandy.h"
#include "player/playerfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using SoakTest = CPlayerFixture;

const int SOAK_FRAMES = 100000;
// A player respawns every this many frames, to test findspawn on the level and to feed corpses.
const int SOAK_RESPAWN_EVERY = 40;
// Every this many frames a burst of respawns overfills the effect container.
const int SOAK_BURST_EVERY = 5000;
const int SOAK_BURST = 80;

// Whether the 30 by 26 pixel box lies on passable tiles only. It is smaller than a tile both ways,
// so it touches at most two columns and two rows, and its four corners reach each tile it covers.
// Platforms fail the test as well, so it suits a fresh spawn but not a player in motion.
bool freecorners(const CPlayer* p) {
    const int c0 = static_cast<int>(p->x / 32), c1 = static_cast<int>((p->x + 29) / 32);
    const int r0 = static_cast<int>(p->y / 32), r1 = static_cast<int>((p->y + 25) / 32);
    return map.tiletype(c0, r0) == TILE_PASSABLE && map.tiletype(c1, r0) == TILE_PASSABLE &&
           map.tiletype(c0, r1) == TILE_PASSABLE && map.tiletype(c1, r1) == TILE_PASSABLE;
}

std::vector<std::string> shippedlevels() {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code a missing directory gives an empty list instead of an exception, and the
    // test then reports it.
    for (const auto& e : std::filesystem::directory_iterator(BOPFRAY_DATA_DIR "/maps", ec))
        if (e.path().extension() == ".map") out.push_back(e.path().string());
    // Directory order is unspecified, and a level's index also picks its random seed, so sorting
    // keeps the runs repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(SoakTest, ComputerPlayersStayInBoundsOnEveryLevel) {
    std::vector<std::string> levels = shippedlevels();
    ASSERT_FALSE(levels.empty()) << "no levels in " BOPFRAY_DATA_DIR "/maps";
    capturelog([] {
        map.loadtileset(BOPFRAY_DATA_DIR "/maps/tileset.tls", BOPFRAY_DATA_DIR "/gfx/tileset.bmp");
    });
    // Kept because the seam fixture overwrites the tile types; each shipped level gets them back
    // before it loads.
    int32_t shippedtypes[TILE_COUNT + 1];
    std::copy(std::begin(map.tiletypes), std::end(map.tiletypes), std::begin(shippedtypes));
    levels.push_back(""); // the seam fixture

    for (size_t level = 0; level < levels.size(); level++) {
        const std::string& path = levels[level];
        if (path.empty()) {
            // Walls at both seam columns with gaps, a platform shelf, a floor with a hole.
            std::fill(std::begin(map.tiletypes), std::end(map.tiletypes), TILE_PASSABLE);
            map.tiletypes[FIXTURE_WALL] = TILE_BLOCKING;
            map.tiletypes[FIXTURE_PLATFORM] = TILE_PLATFORM;
            fillall(TILE_EMPTY);
            // Rows 0, 1 and 12 stay open in the seam walls, so players can cross the screen edge
            // along the floor in row 13 as well as over the top.
            for (int r = 2; r < 12; r++)
                setcell(0, r, FIXTURE_WALL), setcell(19, r, FIXTURE_WALL);
            for (int c = 4; c < 16; c++)
                setcell(c, 8, FIXTURE_PLATFORM);
            for (int c = 0; c < 20; c++)
                if (c < 8 || c > 10) setcell(c, 13, FIXTURE_WALL);
        } else {
            std::copy(std::begin(shippedtypes), std::end(shippedtypes), std::begin(map.tiletypes));
            capturelog([&] { map.loadmap(path.c_str()); });
        }
        const std::string name = path.empty() ? "seam fixture" : path;
        // The respawns below pick players by index 0 to 3, which needs the list to be empty before
        // the four are added.
        cleanupmatch();
        played.clear();
        seedrandom(static_cast<unsigned>(level) + 1);
        for (int slot = 0; slot < 4; slot++)
            players.list[players.count++] =
                new CPlayer(SDLK_F1 + 3 * slot, SDLK_F2 + 3 * slot, SDLK_F3 + 3 * slot,
                            &spr_player[slot * POSE_COUNT], &scores[slot], true);

        long standing = 0;
        for (int frame = 0; frame < SOAK_FRAMES; frame++) {
            // Frame 0 and each 5000th frame after it make 80 + 1 = 81 respawns, the other
            // multiples of 40 one. The single ones take turns: player 0 at frame 0, player 1 at
            // frame 40, and player 0 again at 160.
            int respawns = frame % SOAK_BURST_EVERY == 0 ? SOAK_BURST : 0;
            if (frame % SOAK_RESPAWN_EVERY == 0) respawns++;
            for (int i = 0; i < respawns; i++) {
                CPlayer* p = players.list[(frame / SOAK_RESPAWN_EVERY + i) % 4];
                p->respawn();
                // The fallback place in the middle is exempt, since findspawn uses it without
                // regard to tiles. The check comes before the next move, while the player is still
                // where it was placed.
                if (!(p->x == 320.0f && p->y == 240.0f) && !freecorners(p)) {
                    ADD_FAILURE() << name << ": respawned into a tile at " << p->x << ", " << p->y;
                    return;
                }
            }
            for (int i = 0; i < players.count; i++) {
                CPlayer* p = players.list[i];
                p->move();
                // There is no lower limit for y, because players may rise above the screen. The
                // first breach ends the whole test, so its message shows the state where things
                // went wrong.
                if (!(p->x >= -29.0f && p->x < 611.0f && p->vely <= 32.0f && p->y + 25 <= 480.0f)) {
                    ADD_FAILURE() << name << ", frame " << frame << ", player " << i << ": x "
                                  << p->x << ", y " << p->y << ", vely " << p->vely;
                    return;
                }
                if (!p->inair) standing++;
            }
            eyecandy.updateall();
            if (eyecandy.count > EYECANDY_MAX) {
                ADD_FAILURE() << name << ": " << eyecandy.count << " effects";
                return;
            }
        }
        // Players that only fell through the level would pass the limits above, so these two show
        // that the run exercised landings and jumps. The sounds were cleared for this level, so
        // earlier jumps do not count.
        EXPECT_GT(standing, 0) << name << ": nobody ever stood on a tile";
        EXPECT_GT(jumps(), 0) << name << ": the computer never jumped";
    }
}
