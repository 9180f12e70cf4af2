// The generated images load through SDL with the sizes and transparency the game expects.

#include <gtest/gtest.h>

#include "datafiles.h"

namespace {

struct ImageCase {
    const char* path;
    int minw, maxw, minh, maxh;
    bool keyed; // has transparent (magenta) parts; plain pictures must have none
};

const char* const POSES[] = {"p_standing_r", "p_standing_l", "p_running_r",  "p_running_l",
                             "p_jumping_r",  "p_jumping_l",  "p_stopping_r", "p_stopping_l",
                             "p_deadflying", "p_dead"};

std::vector<ImageCase> imagecases() {
    std::vector<ImageCase> cases = {
        {"gfx/menu_bfy.bmp", 1, 640, 1, 165, true}, // drawn at y 30, must end above the menu at 195
        {"gfx/splash.bmp", 640, 640, 480, 480, false},
        {"gfx/bg.bmp", 640, 640, 480, 480, false},
        {"gfx/cloud1.bmp", 80, 120, 16, 64, true},
        {"gfx/cloud2.bmp", 48, 80, 12, 48, true},
        {"gfx/chicken.bmp", 32, 32, 32, 32, true},
        {"gfx/menu_bopfray.bmp", 32, 32, 32, 32, true},
        {"gfx/menu_cpu.bmp", 32, 32, 32, 32, true},
        {"gfx/tileset.bmp", 384, 384, 256, 256, true},
    };
    static std::vector<std::string> posepaths; // keeps the c_str() pointers alive
    if (posepaths.empty())
        for (int s = 1; s <= 4; s++)
            for (const char* p : POSES)
                posepaths.push_back("gfx/m" + std::to_string(s) + "/" + p + ".bmp");
    for (const std::string& p : posepaths)
        cases.push_back({p.c_str(), 32, 32, 32, 32, true});
    return cases;
}

bool hasmagenta(SDL_Surface* s) {
    Uint32 m = rgbvalue(s, 255, 0, 255);
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if (pixelat(s, x, y) == m) return true;
    return false;
}

TEST(DataImages, EveryImageOfTheDataTableLoadsWithItsSizeAndTransparency) {
    for (const ImageCase& c : imagecases()) {
        SCOPED_TRACE(c.path);
        SDL_Surface* s = loaddataimage(c.path);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        EXPECT_GE(s->w, c.minw);
        EXPECT_LE(s->w, c.maxw);
        EXPECT_GE(s->h, c.minh);
        EXPECT_LE(s->h, c.maxh);
        EXPECT_EQ(hasmagenta(s), c.keyed);
        SDL_FreeSurface(s);
    }
}

// Each slot's poses differ from every other slot's: the four players can be told apart.
TEST(DataImages, SlotsHaveTheirOwnColours) {
    std::vector<SDL_Surface*> standing;
    for (int s = 1; s <= 4; s++)
        standing.push_back(loaddataimage("gfx/m" + std::to_string(s) + "/p_standing_r.bmp"));
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++) {
            ASSERT_TRUE(standing[a] && standing[b]);
            int differ = 0;
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++)
                    differ += pixelat(standing[a], x, y) != pixelat(standing[b], x, y);
            EXPECT_GT(differ, 200) << "slots " << a + 1 << " and " << b + 1;
        }
    for (SDL_Surface* s : standing)
        SDL_FreeSurface(s);
}

// A corpse is drawn with the image's bottom row at its y: the dead pose lies at the bottom.
TEST(DataImages, DeadPoseLiesInTheBottomRows) {
    SDL_Surface* s = loaddataimage("gfx/m1/p_dead.bmp");
    ASSERT_NE(s, nullptr);
    Uint32 m = rgbvalue(s, 255, 0, 255);
    int bottom = 0, tophalf = 0;
    for (int x = 0; x < 32; x++)
        bottom += pixelat(s, x, 31) != m;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++)
            tophalf += pixelat(s, x, y) != m;
    EXPECT_GT(bottom, 10);
    EXPECT_EQ(tophalf, 0);
    SDL_FreeSurface(s);
}

// Left poses are the right ones seen from the other side.
TEST(DataImages, LeftPosesMirrorTheRightOnes) {
    const char* pairs[][2] = {{"p_standing_r", "p_standing_l"},
                              {"p_running_r", "p_running_l"},
                              {"p_jumping_r", "p_jumping_l"},
                              {"p_stopping_r", "p_stopping_l"}};
    for (auto& p : pairs) {
        SCOPED_TRACE(p[0]);
        SDL_Surface* r = loaddataimage(std::string("gfx/m2/") + p[0] + ".bmp");
        SDL_Surface* l = loaddataimage(std::string("gfx/m2/") + p[1] + ".bmp");
        ASSERT_TRUE(r && l);
        int same = 0, asym = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                same += pixelat(r, x, y) == pixelat(l, 31 - x, y);
                asym += pixelat(r, x, y) != pixelat(r, 31 - x, y);
            }
        EXPECT_EQ(same, 32 * 32);
        EXPECT_GT(asym, 20); // the pose really faces one way
        SDL_FreeSurface(r);
        SDL_FreeSurface(l);
    }
}

} // namespace
