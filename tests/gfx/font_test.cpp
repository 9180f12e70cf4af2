// Bitmap fonts: marker scanning, glyph placement on the screen, measuring, and the
// images that cannot be fonts. Fixtures are small BMPs written by the test.
#include "bmpwriter.h"
#include "gfx/font.h"
#include "gfx/video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs at columns 0-1, 7-8 and 12-13: '!' advances 5, '"' advances 3, a space 5.
const CFontImage WORKED = {{{0, 2}, {7, 9}, {12, 14}}, 15, 6};

class FontTest : public testing::Test {
  protected:
    void SetUp() override {
        testvideo();
        clearscreen();
    }
    // Loads image into font from a BMP of the given depth; returns the log.
    std::string load(CFont& font, const CFontImage& image, int bpp = 24, bool* ok = nullptr) {
        std::string path = dir.file("font" + std::to_string(bpp) + ".bmp");
        writefontbmp(path, image, bpp);
        bool loaded = false;
        std::string log = capturelog(
            [&] { loaded = font.loadrw(SDL_RWFromFile(path.c_str(), "rb"), path.c_str()); });
        if (ok) *ok = loaded;
        return log;
    }
    CTempDir dir;
};

TEST_F(FontTest, WorkedExamplePlacesGlyphsWithHalfSeparators) {
    CFont font;
    load(font, WORKED);
    ASSERT_NE(font.data, nullptr);
    EXPECT_EQ(font.width("!"), 5);
    EXPECT_EQ(font.width("\""), 3);
    EXPECT_EQ(font.width(" "), 5);

    font.draw(100, 10, "!");
    // Source columns 1..7 land at 99..105: the first body column sits at the pen.
    // Screen row 10 shows image row 1: the marker row is never drawn.
    EXPECT_EQ(screenrow(97, 107, 10), "BBGWWWWWGBB");
    EXPECT_EQ(screenrow(97, 107, 13), "BBGWWWWWGBB"); // image row 4
    EXPECT_EQ(screenrow(97, 107, 14), "BBBBBBBBBBB"); // bottom row: transparent colour

    clearscreen();
    font.draw(100, 10, "!\"");
    // '"' starts at pen 105, its left half-separator over the right one of '!'.
    EXPECT_EQ(screenrow(98, 110, 11), "BGWWWWGRRRGBB");
}

TEST_F(FontTest, EveryBmpDepthGivesTheSameFont) {
    for (int bpp : {8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        CFont font;
        load(font, WORKED, bpp);
        ASSERT_NE(font.data, nullptr);
        EXPECT_EQ(font.data->surface->format->BytesPerPixel, bpp / 8); // every getpixel case
        ASSERT_EQ(font.data->runcount, 3);
        const int32_t expected[6] = {0, 2, 7, 9, 12, 14};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(font.data->markers[i], expected[i]) << "entry " << i;
        clearscreen();
        font.draw(100, 10, "!\"");
        EXPECT_EQ(screenrow(98, 110, 11), "BGWWWWGRRRGBB");
    }
}

TEST_F(FontTest, NegativeRowDrawsNothingRowZeroDraws) {
    CFont font;
    load(font, WORKED);
    struct Row {
        const char* name;
        int y;
        const char* toprow; // screen row 0, columns 99..105
    } rows[] = {
        {"y = -1 is not drawn, not even clipped", -1, "BBBBBBB"},
        {"y = 0 is drawn", 0, "GWWWWWG"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearscreen();
        font.draw(100, row.y, "!");
        font.drawf(100, row.y, "%s", "!");
        EXPECT_EQ(screenrow(99, 105, 0), row.toprow);
    }
}

TEST_F(FontTest, PenBeyondTheScreenWidthStopsTheText) {
    CFont font;
    load(font, WORKED);
    struct Row {
        const char* name;
        const char* text;
        int x;
        const char* lastcolumn; // screen column 639
    } rows[] = {
        {"pen exactly 640 is processed", "!", 640, "G"},
        {"pen 641 stops", "!", 641, "B"},
        {"a later character at pen 640 is processed", " !", 635, "G"},
        {"a later character at pen 641 stops", " !", 636, "B"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearscreen();
        font.draw(row.x, 10, row.text);
        EXPECT_EQ(screenrow(639, 639, 11), row.lastcolumn);
    }
}

TEST_F(FontTest, BytesWithoutGlyphAdvanceLikeTheExclamationMark) {
    CFont font;
    load(font, WORKED);
    struct Row {
        const char* name;
        const char* text;
    } rows[] = {
        {"space", " "},
        {"tab", "\t"},
        {"newline", "\n"},
        {"byte 128", "\x80"},
        {"byte 255", "\xff"},
        {"control byte 1", "\x01"},
        {"'#' lacks its right run", "#"},
        {"'~' far beyond the runs", "~"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(font.width(row.text), 5);
        clearscreen();
        std::string text = std::string(row.text) + "!";
        font.draw(100, 10, text.c_str());
        // Nothing for the first byte; '!' follows 5 columns on.
        EXPECT_EQ(screenrow(97, 111, 11), "BBBBBBBGWWWWWGB");
    }
}

TEST_F(FontTest, SpaceBetweenLettersMeasuresAsExclamationMark) {
    // A full set '!'..'~' with varied widths, so a wrong advance shows.
    CFontImage full = {{}, 0, 9};
    int x = 0;
    for (int n = 0; n < 95; n++) {
        int sep = 1 + n % 3, body = 2 + n % 5;
        full.runs.push_back({x, x + sep});
        x += sep + body;
    }
    full.width = x + 1;
    CFont font;
    load(font, full);
    ASSERT_NE(font.data, nullptr);
    EXPECT_EQ(font.data->runcount, 95);
    EXPECT_EQ(font.width("A B"), font.width("A!B"));
    EXPECT_EQ(font.width("A"), 2 + ('A' - 33) % 5);
    EXPECT_EQ(font.width("}"), 2 + ('}' - 33) % 5);
    EXPECT_EQ(font.width("~"), 2 + ('~' - 33) % 5); // 95 runs reach the tilde
    EXPECT_EQ(font.width("\x7f"), font.width("!")); // code 127 would need a 96th run
}

TEST_F(FontTest, HeightCountsTheRowsBelowTheMarkerRow) {
    CFont font;
    load(font, {{{0, 2}, {7, 9}}, 10, 20});
    EXPECT_EQ(font.height(), 19);
}

TEST_F(FontTest, WideLeftSeparatorAtPenZeroIsClippedAtColumnMinusOne) {
    // Left run 3 wide: the glyph goes to 0 - 1.5, truncated to -1, not -2.
    CFont font;
    load(font, {{{0, 3}, {8, 9}}, 10, 5});
    font.draw(0, 10, "!");
    EXPECT_EQ(screenrow(0, 6, 11), "GWWWWWB");
}

TEST_F(FontTest, MarkerRunsBeyond256AreIgnored) {
    // 300 one-pixel runs with gaps of 1..4 pixels, so advances differ from glyph to glyph.
    CFontImage wide = {{}, 0, 4};
    int x = 0;
    for (int n = 0; n < 300; n++) {
        wide.runs.push_back({x, x + 1});
        x += 2 + n % 4;
    }
    wide.width = x;
    CFont font;
    bool ok = false;
    std::string log = load(font, wide, 24, &ok);
    EXPECT_TRUE(ok) << log;
    ASSERT_NE(font.data, nullptr);
    EXPECT_EQ(font.data->runcount, FONT_MAXRUNS);
    EXPECT_EQ(font.data->markers[2 * FONT_MAXRUNS - 2], wide.runs[FONT_MAXRUNS - 1].first);
    EXPECT_EQ(font.data->markers[2 * FONT_MAXRUNS - 1], wide.runs[FONT_MAXRUNS - 1].second);
    // Byte 255 is code -1, a space, even though runs 222 and 223 exist (gap 3).
    EXPECT_EQ(font.width("!"), 1);
    EXPECT_EQ(font.width("\xff"), 1);
    EXPECT_EQ(font.width("~"), 1 + ('~' - 33) % 4);
}

TEST_F(FontTest, ImagesWithFewerThanTwoRunsAreNoFont) {
    struct Row {
        const char* name;
        CFontImage image;
    } rows[] = {
        {"no run", {{}, 8, 4}},
        {"one run", {{{2, 4}}, 8, 4}},
        {"one run reaching the right edge", {{{3, 8}}, 8, 4}},
        {"a one-pixel image", {{}, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFont font;
        bool ok = true;
        std::string log = load(font, row.image, 24, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(font.data, nullptr);
        EXPECT_NE(log.find(" ... \n ERROR: an error occurred while loading the font.\n"),
                  std::string::npos)
            << log;
    }
}

TEST_F(FontTest, LoadLogsDoneOrTheMissingFile) {
    CFont font;
    std::string path = dir.file("font.bmp");
    writefontbmp(path, WORKED, 24);
    std::string log = capturelog([&] { EXPECT_TRUE(font.load(path.c_str())); });
    EXPECT_EQ(log, "loading font " + path + " ... done\n");

    CFont missing;
    std::string gone = dir.file("gone.bmp");
    log = capturelog([&] { EXPECT_FALSE(missing.load(gone.c_str())); });
    std::string head = "loading font " + gone + " ... \n ERROR: couldn't load file " + gone + ": ";
    EXPECT_EQ(log.substr(0, head.size()), head) << log;
    EXPECT_GT(log.size(), head.size() + 1) << "the reason is missing";
    EXPECT_EQ(log.back(), '\n');
    EXPECT_EQ(missing.data, nullptr);

    log = capturelog([&] { EXPECT_FALSE(missing.loadrw(nullptr, "stream")); });
    EXPECT_EQ(log.rfind("loading font stream ... \n ERROR: couldn't load file stream: ", 0), 0u)
        << log;
}

TEST_F(FontTest, FormattedTextIsCutAt255Characters) {
    // '!' advances 1 pixel, so 300 of them would reach column 299.
    CFont font;
    load(font, {{{0, 1}, {2, 3}}, 4, 4});
    std::string many(300, '!');
    font.drawf(0, 10, "%s", many.c_str());
    EXPECT_EQ(screenrow(253, 256, 11), "GWBB");
    clearscreen();
    font.draw(0, 10, many.c_str()); // draw itself has no such limit
    EXPECT_EQ(screenrow(253, 256, 11), "GGGG");
    EXPECT_EQ(screenrow(298, 300, 11), "GWB");
}

TEST_F(FontTest, EmptyFontDrawsNothingAndMeasuresZero) {
    CFont empty;
    empty.draw(0, 0, "!!!");
    empty.drawf(0, 0, "%d", 12);
    EXPECT_EQ(screenrow(0, 20, 0), std::string(21, 'B'));
    EXPECT_EQ(empty.width("!!!"), 0);
    EXPECT_EQ(empty.height(), 0);

    CFont font;
    load(font, WORKED);
    font.draw(100, 10, nullptr);
    font.draw(100, 10, "");
    EXPECT_EQ(screenrow(97, 107, 11), std::string(11, 'B'));
    EXPECT_EQ(font.width(nullptr), 0);
    EXPECT_EQ(font.width(""), 0);
}

} // namespace
