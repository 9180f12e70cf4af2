/*
 * Prepares the globals that menu tests share and gives those tests the means to drive the menu and
 * inspect it. SetUp puts a counting player into soundplayer and a dummy address into sfx_prepare;
 * TearDown puts the saved values back, so the two work as a pair. Key presses and window closes
 * travel through SDL's own event queue, which outlives a single test, while results are read back
 * as raw pixel values.
 */
#include "menufixture.h"

#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "shell/startup.h"
#include "support/testsupport.h"

int MenuTest::soundcount = 0;
int MenuTest::othersoundcount = 0;

// Stands in for the prepare sound: only its address is ever used.
static char fakeprepare;

// Glyphs of codes 33..127 and their 96 one-pixel separator runs.
static const int GLYPHS = 95;
static const int GLYPH_WIDTH = 3; // pixels
static const int FONT_HEIGHT = 9; // pixels, marker row included

void loadfixturefont() {
    static bool loaded = false;
    // The flag is set only after the last check, so a load that fails is tried again on the next
    // call.
    if (loaded) return;
    // 96 separators and 95 glyphs of 3 pixels make 96 + 285 = 381 pixels.
    int w = (GLYPHS + 1) + GLYPHS * GLYPH_WIDTH;
    SDL_Surface* s = makesurface(w, FONT_HEIGHT, 24, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    Uint32 magenta = SDL_MapRGB(s->format, 255, 0, 255);
    for (int run = 0; run <= GLYPHS; run++) {
        SDL_Rect marker = {static_cast<Sint16>(run * (GLYPH_WIDTH + 1)), 0, 1, 1};
        SDL_FillRect(s, &marker, magenta);
    }
    for (int g = 0; g < GLYPHS; g++) {
        // The bits of c are spread over the three channels, so no two codes share a colour: 'A' is
        // 65 and gives red 32, green 0, blue 96.
        int c = 33 + g;
        // Steps of 32 survive the 16-bit screen; blue never 0 keeps glyphs off the black key.
        Uint32 colour = SDL_MapRGB(s->format, static_cast<Uint8>((c & 7) * 32),
                                   static_cast<Uint8>(((c >> 3) & 7) * 32),
                                   static_cast<Uint8>(((c >> 6) & 3) * 64 + 32));
        // Glyph g starts one pixel right of its marker and fills rows 1 to 7; row 8 stays black.
        SDL_Rect body = {static_cast<Sint16>(g * (GLYPH_WIDTH + 1) + 1), 1, GLYPH_WIDTH,
                         FONT_HEIGHT - 2};
        SDL_FillRect(s, &body, colour);
    }
    CTempDir dir;
    std::string path = dir.file("font.bmp");
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    bool ok = false;
    capturelog([&] { ok = font2.load(path.c_str()); });
    ASSERT_TRUE(ok);
    // The marker row is not part of a glyph, which leaves 8 of the 9 rows.
    ASSERT_EQ(font2.height(), FONT_HEIGHT - 1);
    loaded = true;
}

void setsolid(CSprite& sprite, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    sprite.free();
    sprite.surface = makesurface(w, h, screen->format->BitsPerPixel, r, g, b);
}

bool hascolour(SDL_Surface* surface, int x, int y, const Uint8* rgb) {
    SDL_LockSurface(surface);
    Uint32 value = getpixel(surface, x, y);
    SDL_UnlockSurface(surface);
    return value == SDL_MapRGB(surface->format, rgb[0], rgb[1], rgb[2]);
}

std::vector<Uint32> snapshot() {
    std::vector<Uint32> pixels;
    pixels.reserve(static_cast<size_t>(screen->w) * screen->h);
    // SDL requires the lock before the pixels of some surfaces may be read directly.
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++)
            pixels.push_back(getpixel(screen, x, y));
    SDL_UnlockSurface(screen);
    return pixels;
}

void pushkey(Uint8 type, SDLKey key) {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    // SDL copies the event into its queue, so the local variable may go out of scope.
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void pushquit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void flushevents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

void MenuTest::countsound(FSOUND_SAMPLE* sample, int /*maker*/) {
    if (sample == sfx_prepare)
        soundcount++;
    else
        othersoundcount++;
}

void MenuTest::SetUp() {
    testvideo();
    setdefaults();
    creategamemodes();
    soundcount = 0;
    othersoundcount = 0;
    savedplayer = soundplayer;
    soundplayer = countsound;
    savedprepare = sfx_prepare;
    sfx_prepare = reinterpret_cast<FSOUND_SAMPLE*>(&fakeprepare);
}

void MenuTest::TearDown() {
    soundplayer = savedplayer;
    sfx_prepare = savedprepare;
    deletegamemodes();
    setdefaults();
    spr_levelbg.free();
    spr_background.free();
    spr_logo.free();
    spr_emptyslot.free();
    spr_cpuslot.free();
    for (CSprite& s : spr_player)
        s.free();
}
