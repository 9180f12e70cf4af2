// The ring of level files: order, wrapping both ways, the empty-directory entry and
// file names that would break a formatted or fixed-size copy.

#include "level/maplist.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The names met walking n steps along next from root.
std::vector<std::string> forward(const CMapList& ring, int n) {
    std::vector<std::string> names;
    const CMapListEntry* e = ring.root;
    for (int i = 0; i < n; i++, e = e->next)
        names.push_back(e->filename);
    return names;
}

std::vector<std::string> backward(const CMapList& ring, int n) {
    std::vector<std::string> names;
    const CMapListEntry* e = ring.root;
    for (int i = 0; i < n; i++, e = e->prev)
        names.push_back(e->filename);
    return names;
}

TEST(MapList, RingInNameOrderWrapsBothWays) {
    CTempDir dir;
    for (const char* name : {"c.map", "a.map", "b.map", "notes.txt"})
        dir.write(std::string("maps/") + name, "x");
    CMapList ring(dir.file("maps").c_str(), "maps/");
    EXPECT_EQ(ring.current, ring.root);
    EXPECT_EQ(forward(ring, 4),
              (std::vector<std::string>{"maps/a.map", "maps/b.map", "maps/c.map", "maps/a.map"}));
    EXPECT_EQ(backward(ring, 4),
              (std::vector<std::string>{"maps/a.map", "maps/c.map", "maps/b.map", "maps/a.map"}));
}

TEST(MapList, SingleEntryLinksToItself) {
    struct Case {
        const char* what;
        bool folder;      // whether maps/ exists at all
        std::string file; // written into maps/ when not empty
        std::string filename;
    };
    const std::string longname = std::string(196, 'n') + ".map"; // 200 characters
    const Case cases[] = {
        {"one level", true, "only.map", "maps/only.map"},
        {"no directory", false, "", "maps/directory is empty"},
        {"empty directory", true, "", "maps/directory is empty"},
        {"no matching file", true, "level.txt", "maps/directory is empty"},
        {"format directives are kept verbatim", true, "%s%n%d.map", "maps/%s%n%d.map"},
        {"a 200-character name", true, longname, "maps/" + longname},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CTempDir dir;
        if (!k.file.empty())
            dir.write("maps/" + k.file, "x");
        else if (k.folder)
            dir.write("maps/other/keep", ""); // maps/ exists, holds no file
        CMapList ring(dir.file("maps").c_str(), "maps/");
        ASSERT_NE(ring.root, nullptr);
        EXPECT_EQ(ring.root->filename, k.filename);
        EXPECT_EQ(ring.root->next, ring.root);
        EXPECT_EQ(ring.root->prev, ring.root);
        EXPECT_EQ(ring.current, ring.root);
    }
}

// Each ring is destroyed at the end of its iteration; ASan builds see any entry or text
// freed twice or not at all.
TEST(MapList, RingsOfEverySizeHoldEachFileOnce) {
    for (int n = 1; n <= 3; n++) {
        SCOPED_TRACE(n);
        CTempDir dir;
        std::vector<std::string> expected;
        for (int i = 0; i < n; i++) {
            const std::string name = std::string(1, static_cast<char>('a' + i)) + ".map";
            dir.write("maps/" + name, "x");
            expected.push_back("maps/" + name);
        }
        CMapList ring(dir.file("maps").c_str(), "maps/");
        expected.push_back(expected.front());
        EXPECT_EQ(forward(ring, n + 1), expected);
        for (const CMapListEntry* e = ring.root->next; e != ring.root; e = e->next)
            ASSERT_EQ(e->next->prev, e) << e->filename;
    }
}

// The game's ring is scanned before main, in the folder the game was started from; once
// start-up has changed into the data folder, rescan replaces it with that folder's levels.
TEST(MapList, RescanReadsTheNewWorkingDirectory) {
    CTempDir started, data;
    started.write("maps/old.map", "x");
    for (const char* name : {"b.map", "a.map"})
        data.write(std::string("maps/") + name, "x");
    {
        CWorkDir here(started.path());
        CMapList ring; // as the game's static ring: "maps" in the working directory
        ring.current = ring.current->next;
        ASSERT_EQ(forward(ring, 2), (std::vector<std::string>{"maps/old.map", "maps/old.map"}));
        CWorkDir there(data.path());
        ring.rescan();
        EXPECT_EQ(ring.current, ring.root);
        EXPECT_EQ(forward(ring, 3),
                  (std::vector<std::string>{"maps/a.map", "maps/b.map", "maps/a.map"}));
        EXPECT_EQ(backward(ring, 3),
                  (std::vector<std::string>{"maps/a.map", "maps/b.map", "maps/a.map"}));
        ring.rescan("nosuchfolder", "maps/");
        EXPECT_STREQ(ring.root->filename, "maps/directory is empty");
        EXPECT_EQ(ring.root->next, ring.root);
    }
}

} // namespace
