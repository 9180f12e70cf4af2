/*
 * Points the match's globals at state owned by the test object before each test, and ends the
 * match afterwards. Drawing is optional: a test that draws calls usestandinpictures() after
 * SetUp(), and TearDown() undoes it only if it was used.
 */
#include "support/headlessmatch.h"

#include "core/settings.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/match.h"
#include "player/steermemory.h"
#include "support/testsupport.h"

#include <cstring>

void CHeadlessMatchTest::SetUp() {
    testvideo();
    memset(keys, 0, sizeof keys);
    keystates = keys;
    soundon = false;
}

// The pictures a match draws: block for the players, clouds and chicken.
static void pointmatchpictures(SDL_Surface* block, SDL_Surface* background) {
    for (CSprite& s : spr_player)
        s.surface = block;
    for (CSprite& s : spr_cloud)
        s.surface = block;
    spr_levelbg.surface = background;
    spr_chicken.surface = block;
}

void CHeadlessMatchTest::usestandinpictures() {
    standin = makesurface(32, 32, 16, 200, 0, 0);
    standinbackground = makesurface(SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0, 0, 80);
    pointmatchpictures(standin, standinbackground);
}

void CHeadlessMatchTest::TearDown() {
    if (standin || standinbackground) {
        // The sprites share these two surfaces, so they all let go first and each surface is then
        // freed once; no sprite is left pointing at freed pixels.
        pointmatchpictures(nullptr, nullptr);
        SDL_FreeSurface(standin);
        SDL_FreeSurface(standinbackground);
        standin = standinbackground = nullptr;
    }
    cleanupmatch();
    currentmode = nullptr;
    smartcpu = false;
}
