// The three font images follow the game's font format and carry every character.

#include <gtest/gtest.h>

#include "datafiles.h"

namespace {

struct Runs {
    std::vector<int> start, end;
};

// The marker row scanned the way the game's font loader scans it.
Runs markerruns(SDL_Surface* s) {
    Runs r;
    Uint32 m = rgbvalue(s, 255, 0, 255);
    for (int x = 0; x < s->w; x++) {
        if (pixelat(s, x, 0) != m) continue;
        r.start.push_back(x);
        while (x < s->w && pixelat(s, x, 0) == m)
            x++;
        r.end.push_back(x);
    }
    return r;
}

int textwidth(const Runs& r, const char* text) {
    int w = 0;
    for (const char* p = text; *p; p++) {
        int c = (signed char)*p;
        if (c <= 32 || c - 32 >= (int)r.start.size())
            w += r.start[1] - r.end[0];
        else
            w += r.start[c - 32] - r.end[c - 33];
    }
    return w;
}

TEST(DataFonts, FormatHeightsAndGlyphs) {
    const struct {
        const char* path;
        int maxline;
    } fonts[] = {
        {"gfx/fonts/font0.bmp", 21}, {"gfx/fonts/font1.bmp", 21}, {"gfx/fonts/font2.bmp", 34}};
    int heights[3] = {0, 0, 0};
    for (int f = 0; f < 3; f++) {
        SCOPED_TRACE(fonts[f].path);
        SDL_Surface* s = loaddataimage(fonts[f].path);
        ASSERT_NE(s, nullptr);
        heights[f] = s->h - 1;
        EXPECT_LE(heights[f], fonts[f].maxline);
        Runs r = markerruns(s);
        ASSERT_GE(r.start.size(), 95u);
        // The transparent colour is the bottom-left pixel: the whole bottom row is
        // background, and the background is not the marker colour.
        Uint32 key = pixelat(s, 0, s->h - 1);
        EXPECT_NE(key, rgbvalue(s, 255, 0, 255));
        for (int x = 0; x < s->w; x++)
            ASSERT_EQ(pixelat(s, x, s->h - 1), key) << "column " << x;
        // Every printable character draws something inside its body, and nothing of a
        // glyph sits under a separator (that space is shared with the neighbours).
        for (int c = 33; c <= 126; c++) {
            int ink = 0;
            for (int y = 1; y < s->h; y++) {
                for (int x = r.end[c - 33]; x < r.start[c - 32]; x++)
                    ink += pixelat(s, x, y) != key;
                EXPECT_EQ(pixelat(s, r.start[c - 32], y), key)
                    << "separator after '" << (char)c << "'";
            }
            EXPECT_GT(ink, 0) << "character '" << (char)c << "'";
        }
        if (f == 2) {
            EXPECT_LT(textwidth(r, "players"), 105); // the slot icons start 110 to the right
        }
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(heights[0], heights[1]);
    EXPECT_GT(heights[2], heights[0]);
}

} // namespace
