#pragma once
// A small match for logic tests of contact, game modes and the match display: an empty
// level, a private key array, counted sounds and fixture fonts of known colours.

#include "effects/eyecandy.h"
#include "modes/nolimitmode.h"

#include "gfx/resources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class CPlayer;
class CEyecandyText;
struct FSOUND_SAMPLE;

// Loads three fixture fonts once per process: every glyph is a solid two-pixel block,
// font0 green and font1 red with line height 7, font2 blue with line height 11.
void loadfixturefonts();

// The dominant colour of a screen pixel: 'r', 'g', 'b', 'y' (red and green) or '.'.
char screencolour(int x, int y);
// Whether any screen pixel in the inclusive rectangle has that colour.
bool screenhas(int x0, int y0, int x1, int y1, char colour);
// Fills the screen black.
void clearscreen();

class CMatchFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Appends the player of the next slot at (x, y), standing (oldy = y, not in the air).
    CPlayer* addplayer(float x, float y);
    // Places killer right above victim so that killer->stomp(victim) succeeds.
    static void abovevictim(CPlayer* killer, CPlayer* victim);
    // The text effects in eyecandy, in container order.
    static std::vector<CEyecandyText*> texts();
    // How many effects of type T are in eyecandy.
    template <class T> static int effects();

    Uint8 keys[SDLK_LAST];
    CModeNoLimit nolimit; // the current mode unless a test sets another
    // Distinct stand-ins for the samples; the counting player never opens them.
    char samples[16];
    FSOUND_SAMPLE* sample(int i) { return reinterpret_cast<FSOUND_SAMPLE*>(&samples[i]); }
    std::vector<FSOUND_SAMPLE*> played; // samples handed to playsound, in order

  private:
    static CMatchFixture* current;
    static void countsound(FSOUND_SAMPLE* s, int maker);
    CSoundPlayer oldplayer = nullptr;
};

template <class T> int CMatchFixture::effects() {
    int n = 0;
    for (int i = 0; i < eyecandy.count; i++)
        if (dynamic_cast<T*>(eyecandy.list[i])) n++;
    return n;
}
