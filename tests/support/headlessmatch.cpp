#include "support/headlessmatch.h"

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

void CHeadlessMatchTest::TearDown() {
    cleanupmatch();
    currentmode = nullptr;
    smartcpu = false;
}
