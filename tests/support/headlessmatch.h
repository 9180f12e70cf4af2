#pragma once
// A fixture for tests that run whole matches without a window: the dummy video, a
// private key array with nothing held, and sound off; the match, the mode and the
// steering choice are put back afterwards.

#include <SDL.h>
#include <gtest/gtest.h>

class CHeadlessMatchTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Gives every picture a match draws a plain stand-in (a red block for the players,
    // clouds and chicken, a dark blue level picture), so that a match can be drawn
    // without the game's files; TearDown takes them away again.
    void usestandinpictures();
    Uint8 keys[SDLK_LAST]; // the key states the match reads

  private:
    SDL_Surface* standin = nullptr;           // the players', clouds' and chicken's
    SDL_Surface* standinbackground = nullptr; // the level picture's
};
