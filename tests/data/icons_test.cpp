// The desktop icons' resampling: whole multiples keep sharp pixels, the sizes between
// blend each pixel by the area it covers, and the key colour is transparent.

#include <gtest/gtest.h>

#include "image.h"

namespace {

const CColour BLACK = {0, 0, 0}, WHITE = {255, 255, 255}, RED = {255, 0, 0}, GREEN = {0, 255, 0},
              BLUE = {0, 0, 255};

// One RGBA pixel, for readable expectations.
struct Rgba {
    // Plain ints, because a uint8_t sent to a stream prints as a character and not as a number.
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// gtest finds this operator and prints a failed comparison as readable pixels.
std::ostream& operator<<(std::ostream& os, const Rgba& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

CImage row(std::vector<CColour> pixels) {
    // The image starts filled with the key colour, and the loop then sets every pixel from left to
    // right.
    CImage img((int)pixels.size(), 1, COLOUR_KEY);
    for (size_t i = 0; i < pixels.size(); i++)
        img.set((int)i, 0, pixels[i]);
    return img;
}

std::vector<Rgba> asrgba(const std::vector<uint8_t>& bytes) {
    std::vector<Rgba> out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        out.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return out;
}

// Worked numbers: at one and a half times, the middle pixel covers half of black and half of
// white, 127.5, rounded to 128. At two thirds, each pixel covers 1.5 source pixels: the first
// takes black whole and half of white, 127.5 / 1.5 = 85; the second takes half of white and all of
// red, so red stays 255 while green and blue are 85.
TEST(IconResampling, EachPixelIsTheAreaWeightedMeanOfWhatItCovers) {
    const Rgba CLEAR = {0, 0, 0, 0};
    struct Row {
        const char* name;
        CImage source;
        int w, h;
        std::vector<Rgba> want; // row by row, top first
    } rows[] = {
        {"twice the size: sharp 2x2 blocks, the key clear",
         row({RED, COLOUR_KEY}),
         4,
         2,
         {{255, 0, 0, 255},
          {255, 0, 0, 255},
          CLEAR,
          CLEAR,
          {255, 0, 0, 255},
          {255, 0, 0, 255},
          CLEAR,
          CLEAR}},
        {"one and a half times: the middle pixel straddles two and mixes them",
         row({BLACK, WHITE}),
         3,
         1,
         {{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}},
        {"two thirds: the first pixel covers all of one and half of the next",
         row({BLACK, WHITE, RED}),
         2,
         1,
         {{85, 85, 85, 255}, {255, 85, 85, 255}}},
        {"half covered by the key: half transparent, the colour not darkened",
         row({COLOUR_KEY, WHITE}),
         3,
         1,
         {CLEAR, {255, 255, 255, 128}, {255, 255, 255, 255}}},
        {"2x2 into one pixel: three quarters opaque, the mean of the three colours",
         [] {
             // The fourth pixel keeps the key colour. It counts towards alpha, 255 * 3 / 4 = 191,
             // but not towards the colour, where each channel is 255 in one of three opaque pixels
             // and so averages 85.
             CImage img(2, 2, COLOUR_KEY);
             img.set(0, 0, RED);
             img.set(1, 0, GREEN);
             img.set(0, 1, BLUE);
             return img;
         }(),
         1,
         1,
         {{85, 85, 85, 191}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(asrgba(resampledrgba(r.source, r.w, r.h)), r.want);
    }
}

TEST(IconResampling, EveryOpaqueAreaSurvivesAnySize) {
    // A 32-pixel drawing with one opaque pixel in each corner, shrunk and enlarged to
    // every icon size: the corners stay (partly) opaque, the middle stays clear.
    CImage art(32, 32, COLOUR_KEY);
    for (int y : {0, 31})
        for (int x : {0, 31})
            art.set(x, y, WHITE);
    for (int size : {16, 24, 48, 256}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> px = resampledrgba(art, size, size);
        // An ASSERT, since alpha() and the counting loop index px by size and would read past a
        // shorter buffer.
        ASSERT_EQ(px.size(), (size_t)size * size * 4);
        auto alpha = [&](int x, int y) { return px[((size_t)y * size + x) * 4 + 3]; };
        for (int y : {0, size - 1})
            for (int x : {0, size - 1})
                EXPECT_GT(alpha(x, y), 0) << x << "," << y;
        EXPECT_EQ(alpha(size / 2, size / 2), 0);
        int seen = 0;
        for (int i = 0; i < size * size; i++)
            seen += px[(size_t)i * 4 + 3] != 0;
        // Shrunk, each corner falls inside one pixel, so four are seen. Enlarged, a corner spans
        // size / 32 pixels each way, rounded up because a partly covered pixel counts too: at 48
        // that is 1.5, so 2, giving 4 * 2 * 2 = 16; at 256 it is 8, giving 256.
        EXPECT_EQ(seen, size < 32 ? 4 : 4 * ((size + 31) / 32) * ((size + 31) / 32));
    }
}

} // namespace
