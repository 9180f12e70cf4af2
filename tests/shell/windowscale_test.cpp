// The scaling asked of sdl12-compat: sharp by default, the window factor only when
// --scale is given, and the player's own settings left alone.

#include "shell/windowscale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const METHOD = "SDL12COMPAT_SCALE_METHOD";
const char* const SCALING = "SDL12COMPAT_WINDOW_SCALING";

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
