// Showing the screen straight in the window's surface: the window must hold exactly
// what sdl12-compat's own flip puts there, for every 16-bit colour, and the flip stays
// in charge wherever the direct way does not apply.
#include "gfx/present.h"
#include "gfx/video.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every 16-bit colour appears (the screen holds more than 65536 pixels), in an order
// that differs from row to row.
void fillallcolours(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            row[x] = static_cast<Uint16>((y * s->w + x) * 40503u);
    }
}

// The window after sdl12-compat's own flip of the screen as it is, asked for the way a
// player asks for it.
std::vector<Uint32> flippedbysdl() {
    setenv("BOPFRAY_PRESENT", "sdl", 1);
    showscreen(screen);
    unsetenv("BOPFRAY_PRESENT");
    std::vector<Uint32> shown;
    int w = 0, h = 0;
    EXPECT_TRUE(windowframe(shown, w, h));
    EXPECT_EQ(w, screen->w);
    EXPECT_EQ(h, screen->h);
    return shown;
}

std::vector<Uint32> window() {
    std::vector<Uint32> shown;
    int w = 0, h = 0;
    windowframe(shown, w, h);
    return shown;
}

// Shows a black frame first, so a show that wrote nothing cannot pass.
std::vector<Uint32> shownafterblack() {
    SDL_FillRect(screen, nullptr, 0);
    showscreen(screen);
    fillallcolours(screen);
    showscreen(screen);
    return window();
}

void setpixel(int x, int y, Uint16 colour) {
    reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch)[x] = colour;
}

size_t differences(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    if (a.size() != b.size()) return a.size() > b.size() ? a.size() : b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

TEST(Present, DirectShowGivesTheWindowWhatTheFlipGives) {
    testvideo();
    unsetenv("BOPFRAY_PRESENT");
    fillallcolours(screen);
    std::vector<Uint32> reference = flippedbysdl();
    ASSERT_EQ(reference.size(), static_cast<size_t>(screen->w) * screen->h);
    std::vector<Uint32> shown = shownafterblack();
    ASSERT_TRUE(showscreendirect()) << "a one-to-one window under sdl12-compat";
    EXPECT_EQ(differences(reference, shown), 0u);
}

// Only what changed since the last frame is converted again: every change, however
// small, still reaches the window.
TEST(Present, EveryChangedPixelReachesTheWindow) {
    testvideo();
    unsetenv("BOPFRAY_PRESENT");
    struct CEdit {
        const char* what;
        int x, y, w, h; // the pixels changed
    };
    const CEdit edits[] = {
        {"the first pixel", 0, 0, 1, 1},
        {"the last pixel", screen->w - 1, screen->h - 1, 1, 1},
        {"one pixel inside a piece of a row", screen->w / 2 + 5, screen->h / 2, 1, 1},
        {"two pieces apart in one row", 3, 7, screen->w - 6, 1},
        {"whole rows", 0, 100, screen->w, 40},
        {"nothing", 0, 0, 0, 0},
    };
    for (const CEdit& edit : edits) {
        SCOPED_TRACE(edit.what);
        fillallcolours(screen);
        for (int y = edit.y; y < edit.y + edit.h; ++y)
            for (int x = edit.x; x < edit.x + edit.w; ++x)
                setpixel(x, y, static_cast<Uint16>(x * 7 + y));
        std::vector<Uint32> reference = flippedbysdl();
        fillallcolours(screen);
        showscreen(screen); // whole: the flip drew the window last
        for (int y = edit.y; y < edit.y + edit.h; ++y)
            for (int x = edit.x; x < edit.x + edit.w; ++x)
                setpixel(x, y, static_cast<Uint16>(x * 7 + y));
        showscreen(screen);
        ASSERT_TRUE(showscreendirect());
        EXPECT_EQ(differences(reference, window()), 0u);
    }
}

// A frame the flip showed in between leaves the window holding other pixels: the next
// frame is converted whole, even where it equals the frame shown before the flip.
TEST(Present, AFlipInBetweenIsNotTakenForTheLastFrame) {
    testvideo();
    unsetenv("BOPFRAY_PRESENT");
    fillallcolours(screen);
    std::vector<Uint32> reference = flippedbysdl();
    showscreen(screen);
    SDL_FillRect(screen, nullptr, 0);
    flippedbysdl();
    fillallcolours(screen);
    showscreen(screen);
    ASSERT_TRUE(showscreendirect());
    EXPECT_EQ(differences(reference, window()), 0u);
}

// An update of a strip (the loading line) is shown by sdl12-compat only at the next
// delay or event poll: that must not be after the next frame shown here, or the old
// picture would stay in the window.
TEST(Present, AHeldBackUpdateDoesNotLandOverTheNextFrame) {
    testvideo();
    unsetenv("BOPFRAY_PRESENT");
    fillallcolours(screen);
    std::vector<Uint32> reference = flippedbysdl();
    SDL_FillRect(screen, nullptr, 0);
    SDL_Flip(screen);
    SDL_UpdateRect(screen, 0, 0, screen->w, 16);
    fillallcolours(screen);
    forgetshownscreen();
    showscreen(screen);
    ASSERT_TRUE(showscreendirect());
    SDL_Delay(1);
    EXPECT_EQ(differences(reference, window()), 0u);
}

TEST(Present, ThePlayerCanKeepTheFlip) {
    testvideo();
    fillallcolours(screen);
    std::vector<Uint32> reference = flippedbysdl();
    setenv("BOPFRAY_PRESENT", "sdl", 1);
    std::vector<Uint32> shown = shownafterblack();
    unsetenv("BOPFRAY_PRESENT");
    EXPECT_FALSE(showscreendirect());
    EXPECT_EQ(differences(reference, shown), 0u) << "the flip showed the frame";
}

TEST(Present, OtherSurfacesAreFlippedAsBefore) {
    testvideo();
    SDL_Surface* other = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(other, nullptr);
    showscreen(other);
    EXPECT_FALSE(showscreendirect()) << "only the video surface goes to the window";
    SDL_FreeSurface(other);
    showscreen(nullptr);
    EXPECT_FALSE(showscreendirect());
}

} // namespace
