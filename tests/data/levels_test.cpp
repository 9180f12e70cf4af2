// The tile types and the levels are files the game can read and play on.

#include <gtest/gtest.h>

#include "datafiles.h"
#include "support/testsupport.h"

namespace {

std::vector<int> tiletypes() {
    std::vector<int> t = int32values(readfile(std::string(BOPFRAY_DATA_DIR) + "/maps/tileset.tls"));
    t.push_back(0); // 96, the empty cell, is always passable
    return t;
}

TEST(DataLevels, TileTypesAreOneOfTheThreeKinds) {
    std::string bytes = readfile(std::string(BOPFRAY_DATA_DIR) + "/maps/tileset.tls");
    ASSERT_EQ(bytes.size(), 384u);
    int count[3] = {0, 0, 0};
    for (int v : int32values(bytes)) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2);
        count[v]++;
    }
    for (int k = 0; k < 3; k++)
        EXPECT_GT(count[k], 0) << "no tile of type " << k;
}

// A platform is a thin piece: only its top rows are drawn, so what players stand on
// is what they see. Every other kind is judged by the player, not tested here.
TEST(DataLevels, PlatformTilesAreDrawnAtTheTop) {
    std::vector<int> types = tiletypes();
    SDL_Surface* set = loaddataimage("gfx/tileset.bmp");
    ASSERT_NE(set, nullptr);
    Uint32 m = rgbvalue(set, 255, 0, 255);
    for (int t = 0; t < 96; t++) {
        if (types[t] != 2) continue;
        int top = 0;
        for (int x = 0; x < 32; x++)
            top += pixelat(set, (t % 12) * 32 + x, (t / 12) * 32 + 1) != m;
        EXPECT_GT(top, 24) << "tile " << t;
    }
    SDL_FreeSurface(set);
}

TEST(DataLevels, EveryLevelIsValidAndRoomy) {
    std::vector<int> types = tiletypes();
    ASSERT_EQ(types.size(), 97u);
    std::string dir = std::string(BOPFRAY_DATA_DIR) + "/maps";
    std::vector<std::string> names = filesin(dir, ".map");
    EXPECT_GE(names.size(), 8u);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        std::string bytes = readfile(dir + "/" + n);
        ASSERT_EQ(bytes.size(), 1200u);
        std::vector<int> cells = int32values(bytes);
        int free = 0, fits = 0, solid = 0;
        for (int r = 0; r < 15; r++)
            for (int c = 0; c < 20; c++) {
                int t = cells[r * 20 + c];
                ASSERT_GE(t, 0);
                ASSERT_LE(t, 96);
                free += types[t] == 0;
                solid += types[t] != 0;
                // a 30x26 player box at the cell's top-left: its four corners' cells
                int corners[4][2] = {{c * 32, r * 32},
                                     {c * 32 + 29, r * 32},
                                     {c * 32, r * 32 + 25},
                                     {c * 32 + 29, r * 32 + 25}};
                bool ok = true;
                for (auto& p : corners)
                    ok = ok && types[cells[(p[1] / 32) * 20 + p[0] / 32]] == 0;
                fits += ok;
            }
        EXPECT_GE(fits, 100);
        EXPECT_GE(free * 3, 300);
        EXPECT_GT(solid, 10); // something to stand on
    }
}

} // namespace
