// Sprites: loading with and without colour key, the load log, and clipped draws.
#include "bmpwriter.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// These tests load small generated bitmaps as sprites, draw them on the test screen and check the
// pixels, the rectangle a draw leaves behind and the text a load logs. The fixture clears the
// screen and writes two images into a folder of its own for each test, so the expected colours
// follow from the image and the draw position. Opaque draws are also compared with a plain SDL
// blit on a second surface. The last test needs no sprite and checks how the video mode is opened
// and kept.
class SpriteTest : public testing::Test {
  protected:
    void SetUp() override {
        testvideo();
        clearscreen();
        // 20 x 10: left half red, right half green, a magenta square at (2..3, 2..3).
        writebmp(halves, 20, 10, 24, [](int x, int y) {
            if (x >= 2 && x < 4 && y >= 2 && y < 4) return CRgb{255, 0, 255};
            return x < 10 ? CRgb{255, 0, 0} : CRgb{0, 255, 0};
        });
        writebmp(small, 4, 3, 24, [](int, int) { return CRgb{255, 255, 255}; });
    }
    CTempDir dir;
    // Declared after dir because members are initialised in order of declaration, and this path is
    // made from the folder.
    std::string halves = dir.file("halves.bmp");
    std::string small = dir.file("small.bmp");
};

TEST_F(SpriteTest, DrawPartlyOffScreenKeepsTheClippedRectangle) {
    CSprite sprite;
    capturelog([&] { ASSERT_TRUE(sprite.load(halves.c_str())); });
    EXPECT_EQ(sprite.rect.w, 20);
    EXPECT_EQ(sprite.rect.h, 10);
    struct Row {
        const char* name;
        int x, y;
        int rx, ry, rw, rh;
    } rows[] = {
        {"inside", 100, 100, 100, 100, 20, 10},
        {"negative x", -15, 50, 0, 50, 5, 10},
        {"negative y", 30, -4, 30, 0, 20, 6},
        {"beyond the right edge", 630, 200, 630, 200, 10, 10},
        {"beyond the bottom edge", 300, 475, 300, 475, 20, 5},
        {"past the corner", 635, 478, 635, 478, 5, 2},
    };
    // One sprite serves all rows, so a draw must start from the full image size again: the second
    // row leaves a width of 5, yet the third expects 20.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearscreen();
        EXPECT_TRUE(sprite.draw(row.x, row.y));
        EXPECT_EQ(sprite.rect.x, row.rx);
        EXPECT_EQ(sprite.rect.y, row.ry);
        EXPECT_EQ(sprite.rect.w, row.rw);
        EXPECT_EQ(sprite.rect.h, row.rh);
    }
    // Only the visible part is shown: at x = -15 the screen's left edge is green.
    clearscreen();
    // Fifteen of the 20 columns fall off the left side. Image columns 15 to 19, all green, land on
    // screen columns 0 to 4, and column 5 shows the cleared background.
    sprite.draw(-15, 50);
    EXPECT_EQ(screenrow(0, 5, 50), "GGGGGB");
}

// An opaque sprite is copied by the game itself where it lies inside the screen's clip
// rectangle, and blitted by SDL elsewhere: the screen and the rectangle must come out as
// SDL's blit leaves them, whichever way was taken.
TEST_F(SpriteTest, OpaqueDrawsMatchSdlsBlit) {
    CSprite sprite;
    capturelog([&] { ASSERT_TRUE(sprite.load(halves.c_str())); });
    // Made with the screen's size and colour masks, so both blits convert to the same pixel values
    // and the rows can be compared byte by byte.
    SDL_Surface* expected =
        SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 16, screen->format->Rmask,
                             screen->format->Gmask, screen->format->Bmask, 0);
    ASSERT_NE(expected, nullptr);
    // The sprite is 20 x 10, so at (620, 470) it ends exactly at 640 and 480 and is still wholly
    // inside, while x = 621 is one column too far. At x = 45 the clip rectangle, which begins at
    // 50, cuts off five columns.
    struct Row {
        const char* name;
        int x, y;
        SDL_Rect clip; // w == 0: the whole screen
    } rows[] = {
        {"inside", 100, 100, {0, 0, 0, 0}},
        {"at the top-left corner", 0, 0, {0, 0, 0, 0}},
        {"touching the bottom-right corner", 620, 470, {0, 0, 0, 0}},
        {"one pixel past the right edge", 621, 200, {0, 0, 0, 0}},
        {"partly above", 30, -4, {0, 0, 0, 0}},
        {"inside a clip rectangle", 60, 60, {50, 50, 100, 100}},
        {"across a clip rectangle's edge", 45, 60, {50, 50, 100, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SDL_Rect* clip = row.clip.w ? const_cast<SDL_Rect*>(&row.clip) : nullptr;
        // Both surfaces get the same fill, so a pixel drawn where SDL draws none shows up as a
        // difference.
        SDL_FillRect(expected, nullptr, 0x1234);
        SDL_SetClipRect(expected, clip);
        // SDL reads only the position from this rectangle and writes the clipped result back,
        // which is what the sprite's own rectangle must equal.
        SDL_Rect want = {static_cast<Sint16>(row.x), static_cast<Sint16>(row.y), 0, 0};
        ASSERT_EQ(SDL_BlitSurface(sprite.surface, nullptr, expected, &want), 0);
        // SDL_FillRect obeys the clip rectangle, so the clip is lifted for the fill and set again
        // only for the draw.
        SDL_SetClipRect(screen, nullptr);
        SDL_FillRect(screen, nullptr, 0x1234);
        SDL_SetClipRect(screen, clip);
        EXPECT_TRUE(sprite.draw(row.x, row.y));
        SDL_SetClipRect(screen, nullptr);
        EXPECT_EQ(sprite.rect.x, want.x);
        EXPECT_EQ(sprite.rect.y, want.y);
        EXPECT_EQ(sprite.rect.w, want.w);
        EXPECT_EQ(sprite.rect.h, want.h);
        int differ = 0;
        // Rows are compared one at a time because the two surfaces may have different pitches.
        // Only the visible width counts, at two bytes a pixel.
        for (int y = 0; y < screen->h; ++y)
            differ += memcmp(static_cast<Uint8*>(screen->pixels) + y * screen->pitch,
                             static_cast<Uint8*>(expected->pixels) + y * expected->pitch,
                             static_cast<size_t>(screen->w) * 2) != 0;
        EXPECT_EQ(differ, 0) << "rows that differ from SDL's blit";
    }
    SDL_FreeSurface(expected);
}

TEST_F(SpriteTest, ColourKeyLeavesMagentaPixelsUndrawn) {
    CSprite plain, keyed;
    capturelog([&] {
        ASSERT_TRUE(plain.load(halves.c_str()));
        ASSERT_TRUE(keyed.loadcolorkeyed(halves.c_str(), 255, 0, 255));
    });
    plain.draw(0, 0);
    // Drawn 20 rows lower, so image row 2 with the magenta square is screen row 22, and image row
    // 1, which has none, is screen row 21.
    keyed.draw(0, 20);
    EXPECT_EQ(screenrow(0, 5, 2), "RRMMRR");
    EXPECT_EQ(screenrow(0, 5, 22), "RRBBRR");
    EXPECT_EQ(screenrow(0, 5, 21), "RRRRRR");
}

TEST_F(SpriteTest, LoadLogsDoneOnTheSameLine) {
    CSprite sprite;
    std::string log = capturelog([&] { EXPECT_TRUE(sprite.load(halves.c_str())); });
    EXPECT_EQ(log, "loading sprite " + halves + " ... done\n");
    // The file has 24 bits a pixel, so this holds only if the load converts the image to the
    // screen's depth.
    EXPECT_EQ(sprite.surface->format->BitsPerPixel, screen->format->BitsPerPixel);
}

TEST_F(SpriteTest, MissingFileLogsTheReason) {
    std::string gone = dir.file("gone.bmp");
    CSprite sprite;
    std::string log =
        capturelog([&] { EXPECT_FALSE(sprite.loadcolorkeyed(gone.c_str(), 255, 0, 255)); });
    std::string head = "loading sprite " + gone + " ... \n ERROR: Couldn't load " + gone + ": ";
    // Stops here if the beginning differs, since the rest of the line is cut off by its length.
    ASSERT_EQ(log.substr(0, head.size()), head) << log;
    // The open's own reason, as fonts and tilesets give it; not SDL's complaint about
    // the null stream a failed open leaves.
    EXPECT_EQ(log.substr(head.size()), "Couldn't open " + gone + "\n");
    EXPECT_EQ(sprite.surface, nullptr);
}

// A second load into the same sprite must take over both the image and the rectangle. The two
// loaders word their message differently, so each row carries its own text.
TEST_F(SpriteTest, LoadingAgainReplacesTheImage) {
    struct Row {
        const char* name;
        bool keyed;
        const char* reload;
    } rows[] = {
        {"plain", false, "sprite already loaded - deleting ...ok ..."},
        {"colour-keyed", true, "sprite already loaded ... deleting ...ok ..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSprite sprite;
        auto load = [&](const std::string& path) {
            return row.keyed ? sprite.loadcolorkeyed(path.c_str(), 255, 0, 255)
                             : sprite.load(path.c_str());
        };
        capturelog([&] { ASSERT_TRUE(load(halves)); });
        std::string log = capturelog([&] { EXPECT_TRUE(load(small)); });
        EXPECT_EQ(log, "loading sprite " + small + " ... " + row.reload + "done\n");
        ASSERT_NE(sprite.surface, nullptr);
        EXPECT_EQ(sprite.surface->w, 4);
        EXPECT_EQ(sprite.rect.w, 4);
        EXPECT_EQ(sprite.rect.h, 3);
    }
}

TEST_F(SpriteTest, EmptySpriteDrawFailsOnStandardError) {
    CSprite empty;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(empty.draw(10, 10));
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(err.rfind("BlitSurface error: ", 0), 0u) << err;
    EXPECT_EQ(screenrow(10, 12, 10), "BBB");
}

TEST(Video, SetVideoModeKeepsAScreen) {
    testvideo();
    SDL_Surface* opened = setvideomode(SCREEN_WIDTH, SCREEN_HEIGHT, false);
    ASSERT_NE(opened, nullptr) << SDL_GetError();
    EXPECT_EQ(opened, screen);
    EXPECT_EQ(screen->w, SCREEN_WIDTH);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);

    // A mode SDL refuses gives null and the previous windowed 640x480 mode back.
    EXPECT_EQ(setvideomode(-5, -5, true), nullptr);
    // Checked first, because the lines below read through the pointer. A failed change must leave
    // a usable screen, although the call itself returned null.
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, SCREEN_WIDTH);
    EXPECT_EQ(screen->h, SCREEN_HEIGHT);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_EQ(screen->flags & SDL_FULLSCREEN, 0u);
}

} // namespace
