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

// The window after sdl12-compat's flip of the all-colours screen.
std::vector<Uint32> flippedbysdl() {
    fillallcolours(screen);
    SDL_Flip(screen);
    std::vector<Uint32> shown;
    int w = 0, h = 0;
    EXPECT_TRUE(windowframe(shown, w, h));
    EXPECT_EQ(w, screen->w);
    EXPECT_EQ(h, screen->h);
    return shown;
}

// Shows a black frame first, so a show that wrote nothing cannot pass.
std::vector<Uint32> shownafterblack() {
    SDL_FillRect(screen, nullptr, 0);
    SDL_Flip(screen);
    fillallcolours(screen);
    showscreen(screen);
    std::vector<Uint32> shown;
    int w = 0, h = 0;
    windowframe(shown, w, h);
    return shown;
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
    std::vector<Uint32> reference = flippedbysdl();
    ASSERT_EQ(reference.size(), static_cast<size_t>(screen->w) * screen->h);
    std::vector<Uint32> shown = shownafterblack();
    ASSERT_TRUE(showscreendirect()) << "a one-to-one window under sdl12-compat";
    EXPECT_EQ(differences(reference, shown), 0u);
}

TEST(Present, ThePlayerCanKeepTheFlip) {
    testvideo();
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
