// The directory search behind the level ring: which names it returns and in what order.

#include "platform/dirsearch.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(DirSearch, RegularFilesEndingInTheSuffixInByteOrder) {
    CTempDir dir;
    for (const char* name :
         {"a.map", "B.map", "a.mapx", "map", "x.MAP", ".map", "b.map.txt", "%s.map"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.file("x.map")); // a directory is no level
    // A link counts by what it leads to: dangling.map points at a missing name and is left out,
    // link.map points at a regular file and is returned.
    std::filesystem::create_symlink(dir.file("gone"), dir.file("dangling.map"));
    std::filesystem::create_symlink(dir.file("a.map"), dir.file("link.map"));
    // Bytes order % (0x25) before the dot (0x2e), then B before a. Case counts, so x.MAP is out,
    // while .map passes as a name that is only the suffix.
    EXPECT_EQ(findfiles(dir.path().c_str(), ".map"),
              (Names{"%s.map", ".map", "B.map", "a.map", "link.map"}));
}

TEST(DirSearch, NoFolderGivesNoNames) {
    CTempDir dir;
    dir.write("plain.map", "x");
    EXPECT_EQ(findfiles(dir.file("missing").c_str(), ".map"), Names{});
    EXPECT_EQ(findfiles(dir.file("plain.map").c_str(), ".map"), Names{}) << "a file is no folder";
    EXPECT_EQ(findfiles(dir.path().c_str(), ".tls"), Names{});
}

} // namespace
