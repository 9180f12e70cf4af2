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
    Uint8 keys[SDLK_LAST]; // the key states the match reads
};
