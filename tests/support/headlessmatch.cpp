#include "support/headlessmatch.h"

#include "gfx/resources.h"
#include "gfx/video.h"
#include "match/match.h"
#include "player/smartsteer.h"
#include "shell/settings.h"
#include "support/testsupport.h"

#include <cstring>

void CHeadlessMatchTest::SetUp() {
    testvideo();
    memset(keys, 0, sizeof keys);
    keystates = keys;
    soundon = false;
}

void CHeadlessMatchTest::usestandinpictures() {
    standin = makesurface(32, 32, 16, 200, 0, 0);
    standinbackground = makesurface(SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0, 0, 80);
    for (CSprite& s : spr_player)
        s.surface = standin;
    for (CSprite& s : spr_cloud)
        s.surface = standin;
    spr_levelbg.surface = standinbackground;
    spr_chicken.surface = standin;
}

void CHeadlessMatchTest::TearDown() {
    if (standin || standinbackground) {
        for (CSprite& s : spr_player)
            s.surface = nullptr;
        for (CSprite& s : spr_cloud)
            s.surface = nullptr;
        spr_levelbg.surface = nullptr;
        spr_chicken.surface = nullptr;
        SDL_FreeSurface(standin);
        SDL_FreeSurface(standinbackground);
        standin = standinbackground = nullptr;
    }
    cleanupmatch();
    currentmode = nullptr;
    smartcpu = false;
}
