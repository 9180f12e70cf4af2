// Text effects: centring with the font's width, drawing at the pen, the speed clamp and
// removal below the screen.

#include "core/bounce.h"
#include "effectfixture.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A font whose only glyph, '!', is 41 pixels wide and white: marker runs at columns 0
// and 42 of a 44x3 image, glyph rows black (the transparent colour) outside the body.
class Text : public ::testing::Test {
  protected:
    // Effects and yoffset are globals that outlive a test, so both are reset before and after each
    // one.
    void SetUp() override {
        testvideo();
        eyecandy.clear();
        yoffset = 0;
        // The runs are [0,1) and [42,43), so the glyph between them covers columns 1 to 41, which
        // gives the width 42 - 1 = 41 asserted below.
        SDL_Surface* image = makesurface(44, 3, 24, 0, 0, 0);
        const Uint32 magenta = SDL_MapRGB(image->format, 255, 0, 255);
        SDL_Rect marker = {0, 0, 1, 1};
        SDL_FillRect(image, &marker, magenta);
        marker.x = 42;
        SDL_FillRect(image, &marker, magenta);
        SDL_Rect body = {1, 1, 41, 2};
        SDL_FillRect(image, &body, SDL_MapRGB(image->format, 255, 255, 255));
        const std::string path = dir.file("font.bmp");
        ASSERT_EQ(SDL_SaveBMP(image, path.c_str()), 0);
        SDL_FreeSurface(image);
        // The result is checked outside the lambda, since an ASSERT inside would leave only the
        // lambda and let SetUp go on.
        bool loaded = false;
        capturelog([&] { loaded = font.load(path.c_str()); });
        ASSERT_TRUE(loaded);
        ASSERT_EQ(font.width("!"), 41);
    }
    void TearDown() override {
        eyecandy.clear();
        yoffset = 0;
    }

    CTempDir dir;
    CFont font;
};

TEST_F(Text, CentredOnXAndDrawnThere) {
    struct Case {
        const char* what;
        const char* text;
        int centre;
        float x; // the stored left edge
    };
    // The left edge is the centre minus half the width in whole pixels: 41 / 2 gives 20, so 100
    // becomes 80 and -10 becomes -30.
    const Case cases[] = {
        {"odd width 41 halves toward zero", "!", 100, 80.0f},
        {"width 82", "!!", 100, 59.0f},
        {"left of the screen", "!", -10, -30.0f},
        {"empty text", "", 100, 100.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CEyecandyText text(&font, k.centre, 7, k.text, -9.0f);
        EXPECT_EQ(text.x, k.x);
        EXPECT_EQ(text.y, 7.0f);
        EXPECT_EQ(text.vely, -9.0f);
    }

    char source[] = "!";
    CEyecandyText text(&font, 100, 50, source, 0.0f);
    source[0] = 'X';
    EXPECT_STREQ(text.text, "!") << "the effect keeps its own copy";
    // The row drops the fraction: 50.9 with the offset 4 lands on row 54, where rounding would
    // give 55.
    text.y = 50.9f;
    yoffset = 4;
    clearscreen();
    text.draw();
    EXPECT_EQ(whitespans(54), "[80,120]");
    EXPECT_EQ(whitespans(53), "");
}

TEST_F(Text, AboveTheScreenMovesUnseen) {
    CEyecandyText text(&font, 100, -5, "!", 1.0f);
    // Row -5 + 2 = -3 puts both glyph rows above the screen.
    yoffset = 2;
    clearscreen();
    text.draw();
    for (int y = 0; y < 4; y++)
        EXPECT_EQ(whitespans(y), "") << y;
    text.update();
    EXPECT_EQ(text.y, -4.0f);
}

TEST_F(Text, SpeedStaysWithinTwenty) {
    struct Case {
        const char* what;
        float vely, after;
    };
    // An update moves by the old speed, then adds 0.4 and clamps. So -30 still moves y from 100 to
    // 70, and -20.5 becomes -20.1, which the clamp brings to -20.
    const Case cases[] = {
        {"falling, capped", 19.8f, 20.0f},
        {"rising fast, clamped", -30.0f, -20.0f},
        {"just past -20", -20.5f, -20.0f},
        {"free", -9.0f, -8.6f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CEyecandyText text(&font, 100, 100, "!", k.vely);
        text.update();
        EXPECT_FLOAT_EQ(text.y, 100.0f + k.vely);
        EXPECT_FLOAT_EQ(text.vely, k.after);
    }
}

TEST_F(Text, RemovedOnceBelowTheScreen) {
    CEyecandyText* text = new CEyecandyText(&font, 100, 479, "!", 1.0f);
    eyecandy.add(text);
    eyecandy.updateall();
    // Must hold before text is read, because removal destroys the effect.
    ASSERT_EQ(eyecandy.count, 1);
    EXPECT_EQ(text->y, 480.0f) << "480 is still on the line";
    // The speed is now 1.4, so y passes 480 at 481.4; text dangles from here on and only the count
    // is checked.
    eyecandy.updateall();
    EXPECT_EQ(eyecandy.count, 0);
}

} // namespace
