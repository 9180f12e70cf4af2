#pragma once
// Shared set-up of the menu tests: defaults, the five modes, a font whose glyphs
// differ by colour, solid-colour sprites and a counting sound player.

#include "gfx/resources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

class CSprite;
struct FSOUND_SAMPLE;

// Loads font2 once from a generated image: every glyph of codes 33..127 is a 3-pixel
// wide block in its own colour, so different texts leave different pixels.
void loadfixturefont();

// Replaces the sprite's image by a solid w x h block of one colour.
void setsolid(CSprite& sprite, int w, int h, Uint8 r, Uint8 g, Uint8 b);

// True when the pixel at (x, y) is the value rgb maps to in the surface's own format,
// so that colours are compared after the same 16-bit rounding.
bool hascolour(SDL_Surface* surface, int x, int y, const Uint8* rgb);

// The screen's pixels, row by row.
std::vector<Uint32> snapshot();

// Queue a key event (SDL_KEYDOWN or SDL_KEYUP), a window close, or empty the queue.
void pushkey(Uint8 type, SDLKey key);
void pushquit();
void flushevents();

// Fresh settings, modes and screen for each test; the sprites it touched are emptied after.
class MenuTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static void countsound(FSOUND_SAMPLE* sample, int maker);
    static int soundcount;      // plays of sfx_prepare seen by countsound
    static int othersoundcount; // plays of anything else
    CSoundPlayer savedplayer = nullptr;
    FSOUND_SAMPLE* savedprepare = nullptr;
};
