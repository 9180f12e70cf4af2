// The generator run by hand: same sources give the same bytes, bad sources fail.
// It is found where CMake builds it, tools/datagen/datagen beside the data folder.

#include <gtest/gtest.h>

#include <cstdlib>

#include "datafiles.h"
#include "support/testsupport.h"

namespace {

const std::string GENERATOR = std::string(BOPFRAY_DATA_DIR) + "/../tools/datagen/datagen";
const std::string SOURCES = std::string(BOPFRAY_SOURCE_DIR) + "/data";

int rungenerator(const std::string& sources, const std::string& out) {
    // The single quotes keep a path with spaces in one argument. The result is system()'s raw
    // status, which the tests only compare with 0.
    std::string cmd = "'" + GENERATOR + "' '" + sources + "' '" + out + "' 2>/dev/null";
    return system(cmd.c_str());
}

// Every file below dir, as relative paths.
void listtree(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
    // The folders are a fixed list: files in a folder not named here are not compared. Names
    // without a dot are skipped, which keeps sub-folders such as gfx/fonts out of the result.
    for (const char* sub :
         {"", "/gfx", "/gfx/fonts", "/gfx/m1", "/gfx/m2", "/gfx/m3", "/gfx/m4", "/maps"})
        for (const std::string& f : filesin(dir + sub, ""))
            if (f != "." && f != ".." && f.find('.') != std::string::npos)
                out.push_back(prefix + sub + "/" + f);
}

TEST(DataGenerator, TwoRunsWriteTheSameBytes) {
    CTempDir a, b;
    ASSERT_EQ(rungenerator(SOURCES, a.path() + "/data"), 0);
    ASSERT_EQ(rungenerator(SOURCES, b.path() + "/data"), 0);
    std::vector<std::string> files;
    listtree(a.path() + "/data", "", files);
    // At least 61 files: ten poses for each of four slots, nine other images with three fonts, the
    // tile types and eight levels. Without this floor an empty listing would pass, as the loop
    // would have nothing to compare.
    EXPECT_GE(files.size(), 40u + 12 + 1 + 8);
    for (const std::string& f : files) {
        std::string one = readfile(a.path() + "/data" + f);
        EXPECT_FALSE(one.empty()) << f;
        EXPECT_EQ(one, readfile(b.path() + "/data" + f)) << f;
        // the build's own data came from the same sources
        EXPECT_EQ(one, readfile(std::string(BOPFRAY_DATA_DIR) + f)) << f;
    }
}

// A copy of the sources with one level grid replaced.
std::string sourceswith(const CTempDir& dir, const std::string& grid) {
    // The other sources are copied unchanged and the grid is the only level, so a refusal can only
    // come from the grid. The folder belongs to the caller's CTempDir, which must live until the
    // generator has run.
    for (const char* f : {"palette.txt", "figures.txt", "deco.txt", "font.txt", "legend.txt"})
        dir.write(std::string("src/") + f, readfile(SOURCES + "/" + f));
    dir.write("src/maps/only.txt", grid);
    return dir.path() + "/src";
}

TEST(DataGenerator, RejectsLevelGridsThatCannotBePlayed) {
    std::string row(20, '.'), ground(20, '#');
    std::string good;
    // A row takes 21 characters with its newline, so good.substr(21) below removes exactly the
    // first row and leaves fourteen.
    for (int r = 0; r < 13; r++)
        good += row + "\n";
    good += ground + "\n" + ground + "\n";
    std::string solid;
    // Eleven full rows leave four open ones, 4 * 20 = 80 passable cells, under the 100 needed.
    for (int r = 0; r < 15; r++)
        solid += (r < 11 ? ground : row) + "\n";
    const struct {
        const char* what;
        std::string grid;
        bool ok;
    } cases[] = {
        {"a floor and open sky", good, true},
        {"a row one cell short", good.substr(0, 20) + good.substr(21), false},
        {"only fourteen rows", good.substr(21), false},
        {"a character outside the legend", "Q" + good.substr(1), false},
        {"fewer than 100 passable cells", solid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        std::string src = sourceswith(dir, c.grid);
        int rc = rungenerator(src, dir.path() + "/out");
        // Status and output must agree: a refused grid gives a nonzero status and also leaves no
        // map content behind.
        EXPECT_EQ(rc == 0, c.ok);
        EXPECT_EQ(!readfile(dir.path() + "/out/maps/only.map").empty(), c.ok);
    }
}

} // namespace
