// Player names: the filter every name passes where it enters, and the name a machine
// starts with.

#include "core/playername.h"
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PlayerName, TheFilterKeepsWhatTheFontDrawsUpToTwelve) {
    struct Case {
        const char* what;
        std::string in;
        const char* out;
    };
    // The cut to 12 comes before the last trim: "Christabell  x" is 14 bytes, its first 12 end in
    // a blank, and dropping that leaves 11 letters.
    const Case cases[] = {
        {"a plain name", "Anna", "Anna"},
        {"control characters", "An\x01n\ta\x1b\n", "Anna"},
        {"outside the font", "Zo\xc3\xab\x7f!", "Zo!"},
        {"exactly 12", "Christabella", "Christabella"},
        {"13 cut to 12", "Christabellas", "Christabella"},
        {"10 kB cut to 12", std::string(10240, 'a'), "aaaaaaaaaaaa"},
        {"blanks round it trimmed", "   Bo  Bo   ", "Bo  Bo"},
        {"a blank at the cut trimmed", "Christabell  x", "Christabell"},
        {"marks the font has", "~#{x}@!", "~#{x}@!"},
        {"nothing left", "\x01\x02 \xff", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char out[PLAYERNAME_SIZE + 1];
        // Filled with a non-zero byte so that a missing terminator shows up as a wrong string, the
        // "nothing left" and "empty" cases included.
        memset(out, 'Q', sizeof out);
        // The size goes in separately because the input need not end in a NUL; the result counts
        // the bytes kept, without the terminator.
        EXPECT_EQ(filtername(c.in.data(), c.in.size(), out), strlen(c.out));
        EXPECT_STREQ(out, c.out);
    }
    // Only size bytes are read, a NUL ends the name sooner.
    char out[PLAYERNAME_SIZE + 1];
    EXPECT_EQ(filtername("Annabel", 4, out), 4u);
    EXPECT_STREQ(out, "Anna");
    // The literal holds six bytes before its own terminator, so the size alone would let "ris"
    // through.
    EXPECT_EQ(filtername("Bo\0ris", 6, out), 2u);
    EXPECT_STREQ(out, "Bo");
}

TEST(PlayerName, TheStartingNameIsALoginNameTheFontDraws) {
    char name[PLAYERNAME_SIZE + 1];
    memset(name, 'Q', sizeof name);
    defaultplayername(name);
    const size_t n = strlen(name);
    EXPECT_GT(n, 0u);
    EXPECT_LE(n, static_cast<size_t>(PLAYERNAME_SIZE));
    for (size_t i = 0; i < n; i++)
        EXPECT_TRUE(namechar(name[i])) << static_cast<int>(name[i]);
    // The defaults must arrive at the same name as the direct call above.
    setdefaults();
    EXPECT_STREQ(playername, name) << "the start values give it";
}

// The name setting changes only to a name with something left of it, filtered.
TEST(PlayerName, TheSettingTakesFilteredNamesOnly) {
    setdefaults();
    // True means the stored name changed: the tab is dropped and the outer blanks trimmed before
    // it is stored.
    EXPECT_TRUE(settext(SET_NAME, " Di\tana "));
    EXPECT_STREQ(playername, "Diana");
    EXPECT_FALSE(settext(SET_NAME, "Diana")) << "no change";
    EXPECT_FALSE(settext(SET_NAME, "\x01\x02"));
    EXPECT_STREQ(playername, "Diana");
    EXPECT_FALSE(settext(SET_NAME, nullptr));
    EXPECT_FALSE(settext(SET_VOLUME, "Anna")) << "not a text setting";
    // The name is global state, so the defaults go back for whichever test runs next in this
    // process.
    setdefaults();
}

} // namespace
