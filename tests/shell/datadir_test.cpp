// Choosing the data folder: the order of the four places, what counts as holding the
// data, the folders a player names that are missing or not folders, and the messages.

#include "shell/datadir.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

namespace {

// A folder that holds the data as far as the search can tell: gfx/, sfx/ and maps/.
void makedata(const CTempDir& dir, const std::string& below) {
    for (const char* part : {"gfx/x", "sfx/x", "maps/x"})
        dir.write(below + part, "");
}

TEST(DataDir, FirstPlaceThatQualifiesWins) {
    CTempDir t;
    makedata(t, "opt/");
    makedata(t, "env/");
    makedata(t, "work/");
    makedata(t, "inst/");
    t.write("empty/keep", "");
    t.write("partial/gfx/x", "");
    t.write("partial/maps/x", ""); // no sfx/
    t.write("afile", "x");
    const std::string opt = t.file("opt"), env = t.file("env"), work = t.file("work"),
                      inst = t.file("inst"), empty = t.file("empty"), partial = t.file("partial"),
                      gone = t.file("gone"), afile = t.file("afile");
    struct Case {
        const char* what;
        const char* option; // --datadir, null when not given
        const char* env;    // BOPFRAY_DATA, null when unset
        std::string work, inst;
        int result;
        std::string folder;
    };
    const Case cases[] = {
        {"--datadir first", opt.c_str(), env.c_str(), work, inst, DATADIR_CHOSEN, opt},
        {"BOPFRAY_DATA next", nullptr, env.c_str(), work, inst, DATADIR_CHOSEN, env},
        {"an empty BOPFRAY_DATA is unset", nullptr, "", work, inst, DATADIR_CHOSEN, work},
        {"the working directory with data", nullptr, nullptr, work, inst, DATADIR_CHOSEN, work},
        {"installed data when the working directory has none", nullptr, nullptr, empty, inst,
         DATADIR_CHOSEN, inst},
        {"a working directory without sfx/ does not hold the data", nullptr, nullptr, partial, inst,
         DATADIR_CHOSEN, inst},
        {"a named folder is used even without data", empty.c_str(), nullptr, work, inst,
         DATADIR_CHOSEN, empty},
        {"BOPFRAY_DATA without data is used too", nullptr, empty.c_str(), work, inst,
         DATADIR_CHOSEN, empty},
        {"no data anywhere: the working directory", nullptr, nullptr, empty, partial, DATADIR_NONE,
         empty},
        {"no data, installed place unknown", nullptr, nullptr, empty, "", DATADIR_NONE, empty},
        {"--datadir missing", gone.c_str(), env.c_str(), work, inst, DATADIR_BAD, ""},
        {"--datadir a file", afile.c_str(), nullptr, work, inst, DATADIR_BAD, ""},
        {"--datadir empty text", "", nullptr, work, inst, DATADIR_BAD, ""},
        {"BOPFRAY_DATA missing", nullptr, gone.c_str(), work, inst, DATADIR_BAD, ""},
        {"BOPFRAY_DATA a file", nullptr, afile.c_str(), work, inst, DATADIR_BAD, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataDirChoice choice = choosedatadir(c.option, c.env, c.work, c.inst);
        EXPECT_EQ(choice.result, c.result);
        if (c.result != DATADIR_BAD) {
            EXPECT_EQ(choice.folder, c.folder);
        }
        // Only the two failures have something to say, on one line.
        EXPECT_EQ(choice.message.empty(), c.result == DATADIR_CHOSEN) << choice.message;
        EXPECT_EQ(choice.message.find('\n'), std::string::npos);
    }
}

TEST(DataDir, Messages) {
    CTempDir t;
    t.write("afile", "x");
    t.write("empty/keep", "");
    EXPECT_EQ(choosedatadir(t.file("gone").c_str(), nullptr, "/w", "/i").message,
              "bopfray: --datadir '" + t.file("gone") + "': No such file or directory");
    EXPECT_EQ(choosedatadir(nullptr, t.file("afile").c_str(), "/w", "/i").message,
              "bopfray: BOPFRAY_DATA '" + t.file("afile") + "' is not a folder");
    // An installed place that is surely missing: the package test may install the real
    // one while this runs.
    const std::string installed = t.file("share/games/bopfray");
    EXPECT_EQ(choosedatadir(nullptr, nullptr, t.file("empty"), installed).message,
              "bopfray: no game data found (looked in: " + t.file("empty") + ", " + installed +
                  "); use --datadir");
}

TEST(DataDir, EnterChangesIntoTheNamedFolderOrChangesNothing) {
    CTempDir t;
    makedata(t, "data/");
    CWorkDir here(t.path());
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);

    bool moved = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(enterdatadir("gone", &moved), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bopfray: --datadir 'gone': No such file or directory\n");
    EXPECT_FALSE(moved);
    char now[PATH_MAX];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, before);

    testing::internal::CaptureStderr();
    EXPECT_EQ(enterdatadir("data", &moved), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(moved);
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), std::string(before) + "/data");

    // Already in a folder that holds the data: no change, nothing said.
    testing::internal::CaptureStderr();
    EXPECT_EQ(enterdatadir(nullptr, &moved), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(moved);
}

} // namespace
