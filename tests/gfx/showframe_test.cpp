// Showing only changed frames: an unchanged screen is not flipped again, while any
// change, a repaint request or another surface is.
#include "gfx/showframe.h"
#include "gfx/video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// These tests draw into the screen and ask after each change whether flipifchanged shows it. The
// function compares with the frame it showed last, so the steps of a test depend on each other and
// their order matters; forceflip makes the next call flip whatever the picture.
void putpixel(SDL_Surface* s, int x, int y, Uint16 value) {
    // The pitch counts bytes and a pixel takes two, hence the halving.
    static_cast<Uint16*>(s->pixels)[y * (s->pitch / 2) + x] = value;
}

TEST(ShowFrame, FlipsOnlyWhatDiffersFromTheFrameShown) {
    testvideo();
    SDL_FillRect(screen, nullptr, 0);
    forceflip();
    EXPECT_TRUE(flipdue());
    ASSERT_TRUE(flipifchanged(screen)) << "a repaint request always flips";
    EXPECT_FALSE(flipdue()) << "the owed frame was shown";
    struct Step {
        const char* what;
        void (*change)();
        bool flips;
    } steps[] = {
        {"the same picture again", [] {}, false},
        {"and again", [] {}, false},
        {"the last pixel of the frame changed", [] { putpixel(screen, 639, 479, 0x1234); }, true},
        {"the changed picture again", [] {}, false},
        {"the first pixel changed", [] { putpixel(screen, 0, 0, 0xFFFF); }, true},
        {"a change undone is a change", [] { putpixel(screen, 0, 0, 0); }, true},
        {"a repaint was asked for", [] { forceflip(); }, true},
        {"after the repaint the picture is known again", [] {}, false},
    };
    // Each step changes the frame left by the one before, so undoing a change must flip again.
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(flipifchanged(screen), step.flips) << step.what;
    }
}

TEST(ShowFrame, AnotherSurfaceWithTheSamePixelsIsFlipped) {
    testvideo();
    SDL_FillRect(screen, nullptr, 0);
    forceflip();
    flipifchanged(screen);
    SDL_Surface* other = makesurface(SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0, 0, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(flipifchanged(other)) << "a new video surface has shown nothing yet";
    // Going back to the screen flips too: the surface shown last was the other one.
    EXPECT_TRUE(flipifchanged(screen));
    SDL_FreeSurface(other);
    EXPECT_FALSE(flipifchanged(nullptr));
}

} // namespace
