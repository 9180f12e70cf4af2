// The scaling asked of sdl12-compat: sharp by default, the window factor only when
// --scale is given, and the player's own settings left alone.

#include "shell/windowscale.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const METHOD = "SDL12COMPAT_SCALE_METHOD";
const char* const SCALING = "SDL12COMPAT_WINDOW_SCALING";

// Turns an unset variable into the text "(unset)", so the tables can expect absence as a plain
// string and an empty value stays distinct from it.
std::string env(const char* name) {
    const char* value = getenv(name);
    return value ? value : "(unset)";
}

TEST(WindowScale, SetsOnlyWhatThePlayerLeftUnset) {
    struct Case {
        const char* what;
        int scale;
        const char* method;  // the player's setting before start-up, null when unset
        const char* scaling; // likewise
        std::string wantmethod, wantscaling;
    };
    const Case cases[] = {
        {"no option: sharp, size untouched", 0, nullptr, nullptr, "nearest", "(unset)"},
        {"--scale 2", 2, nullptr, nullptr, "nearest", "2"},
        {"--scale 1", 1, nullptr, nullptr, "nearest", "1"},
        {"--scale 4", 4, nullptr, nullptr, "nearest", "4"},
        {"the player's method wins", 3, "linear", nullptr, "linear", "3"},
        {"the player's factor wins", 2, nullptr, "3", "nearest", "3"},
        {"no option keeps the player's factor", 0, nullptr, "2", "nearest", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The environment outlives a row: a value written by the previous setwindowscale() call
        // would pass for the player's own in this one, so both variables are cleared before the
        // row's settings go in.
        unsetenv(METHOD);
        unsetenv(SCALING);
        if (c.method) setenv(METHOD, c.method, 1);
        if (c.scaling) setenv(SCALING, c.scaling, 1);
        setwindowscale(c.scale);
        EXPECT_EQ(env(METHOD), c.wantmethod);
        EXPECT_EQ(env(SCALING), c.wantscaling);
    }
    unsetenv(METHOD);
    unsetenv(SCALING);
}

} // namespace

// The frame is 640x480, and the axis with less room decides: on 1920x1080 the width allows 3 but
// the height only 1080 / 480 = 2, so 4 becomes 2. The result stays at 1 even where the frame
// itself does not fit, and a desktop of 0x0 sets no limit.
TEST(WindowScale, TheFactorIsLoweredToTheLargestThatFitsTheDesktop) {
    struct Case {
        const char* what;
        int scale, desktopwidth, desktopheight, fits;
    };
    const Case cases[] = {
        {"3 on 1280x1024: 1920x1440 is too tall and too wide", 3, 1280, 1024, 2},
        {"2 on 1280x1024: 1280x960 fits", 2, 1280, 1024, 2},
        {"4 on 1920x1080: the height decides", 4, 1920, 1080, 2},
        {"2 on 1280x959: one row short", 2, 1280, 959, 1},
        {"2 on 1279x1024: one column short", 2, 1279, 1024, 1},
        {"4 on 2560x1920: exactly fits", 4, 2560, 1920, 4},
        {"a desktop smaller than the frame keeps 1", 2, 320, 200, 1},
        {"an unknown desktop leaves the factor", 3, 0, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittingscale(c.scale, 640, 480, c.desktopwidth, c.desktopheight), c.fits)
            << c.what;
}

// fitwindowscale() is handed no factor, so setwindowscale() has to run first in each row. The last
// row passes 0 beside the player's 3: 1920x1440 does not fit the desktop either, yet the value
// must stay and nothing may be logged.
TEST(WindowScale, OnlyTheAskedFactorIsLoweredAndTheLogSaysSo) {
    struct Case {
        const char* what;
        int scale;
        const char* player; // the player's own factor, null when unset
        std::string wantscaling, wantlog;
    };
    const Case cases[] = {
        {"--scale 3 is lowered", 3, nullptr, "2",
         "video: --scale 3 does not fit the 1280x1024 desktop, using 2\n"},
        {"--scale 2 fits: nothing said", 2, nullptr, "2", ""},
        {"no --scale: nothing to lower", 0, nullptr, "(unset)", ""},
        {"the player's factor is the player's", 0, "3", "3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unsetenv(SCALING);
        if (c.player) setenv(SCALING, c.player, 1);
        setwindowscale(c.scale);
        // Only fitwindowscale() runs inside the capture, so anything setwindowscale() printed
        // would not count.
        const std::string log = capturelog([] { fitwindowscale(640, 480, 1280, 1024); });
        EXPECT_EQ(env(SCALING), c.wantscaling);
        EXPECT_EQ(log, c.wantlog);
    }
    unsetenv(METHOD);
    unsetenv(SCALING);
}
