/*
 * Checks that a demo survives being encoded, decoded, saved and loaded, and that broken input or a
 * failed write is answered with a reason in words. The byte-level tests take the demo from
 * smalldemo, turn it into bytes with encodedemo and damage those bytes before decodedemo reads
 * them. The save tests each work in a CTempDir and list it afterwards, so that a leftover file
 * shows up as well as a missing one. The offsets being patched depend on the settings smalldemo
 * fills in, so the two must change together. Refusals are compared as text, so rewording a message
 * breaks tests here.
 */
#include "demo/demo.h"
#include "demo/demorecord.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// The numbers differ from one another so that two fields swapped on the way through the file
// cannot go unnoticed. The hashes are built from differing bytes for the same reason: a lost half
// or a wrong byte order changes them.
CMatchSettings smallsettings() {
    CMatchSettings s;
    snprintf(s.gameversion, sizeof s.gameversion, "%s", DEMO_GAMEVERSION);
    s.numplayers = 4;
    s.numcpus = 2;
    s.modeindex = 3;
    s.smartcpu = true;
    s.limit = 4000;
    s.winnertimer = 7;
    s.seed = 123456;
    // The path's 14 characters are part of AT_FRAMES: a longer or shorter name moves the frame
    // count, and the tests that patch it would then hit other bytes.
    snprintf(s.levelname, sizeof s.levelname, "maps/arena.map");
    s.levelhash = 0x1122334455667788ull;
    s.tilesethash = 0x99aabbccddeeff00ull;
    return s;
}

// The controls mix long and short runs. Frames 0 to 36 are 0, frame 37 starts with 37 / 11 = 3,
// frame 44 changes to 4, and from frame 185 (185 / 37 = 5) there are 37 zeros again. A demo of up
// to 37 frames is therefore a single run of zeros.
CDemo smalldemo(uint32_t frames) {
    CDemo d;
    d.settings = smallsettings();
    for (uint32_t i = 0; i < frames; i++)
        d.frames.push_back(static_cast<CFrameControls>((i / 37) % 5 == 0 ? 0 : (i / 11) & 0xfff));
    d.finalchecksum = 0xfeedfacecafebeefull;
    // One value for each full block; a remainder adds none, and a demo shorter than
    // DEMO_BLOCK_FRAMES has no blocks. These values and finalchecksum are made up, not the result
    // of a played match, and decoding accepts them as they are.
    for (uint32_t b = 0; b < frames / DEMO_BLOCK_FRAMES; b++)
        d.blocks.push_back(0x1000 + b);
    return d;
}

// Turns the outcome of a decode into one string, so that acceptance and each refusal can be
// compared in the same way.
std::string why(const std::vector<uint8_t>& bytes) {
    CDemo out;
    char text[DEMO_ERRORSIZE] = "";
    if (decodedemo(bytes.data(), bytes.size(), &out, text, sizeof text)) return "accepted";
    return text;
}

// Writes the low byte first: 2499 is 0x9c3 and becomes c3 09 00 00. The four bytes must already
// exist, as nothing here grows the vector.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets in the file of smalldemo: magic 8, format 2, version 16, four bytes, limit,
// winner countdown, seed, the level path (1 + 14), two hashes, then the frame count.
const size_t AT_FORMAT = 8, AT_VERSION = 10, AT_PLAYERS = 26, AT_FRAMES = 42 + 15 + 16;

} // namespace

// Both directions are tested together here, so an error made alike in encoding and decoding would
// pass; the shipped demos below pin the format itself.
TEST(DemoFile, KeepsEverythingItIsGiven) {
    const CDemo d = smalldemo(2500);
    const std::vector<uint8_t> bytes = encodedemo(d);
    CDemo out;
    char text[DEMO_ERRORSIZE];
    ASSERT_TRUE(decodedemo(bytes.data(), bytes.size(), &out, text, sizeof text)) << text;
    const CMatchSettings& got = out.settings;
    EXPECT_STREQ(got.gameversion, DEMO_GAMEVERSION);
    EXPECT_EQ(got.numplayers, 4);
    EXPECT_EQ(got.numcpus, 2);
    EXPECT_EQ(got.modeindex, 3);
    EXPECT_TRUE(got.smartcpu);
    EXPECT_EQ(got.limit, 4000);
    EXPECT_EQ(got.winnertimer, 7);
    EXPECT_EQ(got.seed, 123456u);
    EXPECT_STREQ(got.levelname, "maps/arena.map");
    EXPECT_EQ(got.levelhash, d.settings.levelhash);
    EXPECT_EQ(got.tilesethash, d.settings.tilesethash);
    EXPECT_EQ(out.frames, d.frames);
    EXPECT_EQ(out.finalchecksum, d.finalchecksum);
    EXPECT_EQ(out.blocks, d.blocks);
    // Runs keep a demo small: these 2500 frames change about 300 times.
    EXPECT_LT(bytes.size(), 1200u);
}

// Each case starts again from the good bytes and changes one thing, so the reason can only come
// from that change. An edited field must be refused for what it says, not merely as damaged bytes.
TEST(DemoFile, RefusesBrokenFilesWithOneReason) {
    const std::vector<uint8_t> good = encodedemo(smalldemo(2500));
    ASSERT_EQ(why(good), "accepted");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason; // the start of the refusal
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "is not a Bopfray demo"});
    cases.push_back({"garbage", std::vector<uint8_t>(300, 0x5a), "is not a Bopfray demo"});
    std::vector<uint8_t> b = good;
    b[AT_FORMAT] = 2;
    cases.push_back({"another format", b, "has format version 2; this game reads version 1"});
    b = good;
    // Five bytes are the four characters and their terminator, so the version reads as 1.09
    // whatever follows it in the 16-byte field.
    memcpy(&b[AT_VERSION], "1.09\0", 5);
    cases.push_back({"another version", b, "was recorded by Bopfray 1.09; this is Bopfray 1.10"});
    b = good;
    b[AT_PLAYERS] = 9;
    cases.push_back({"nine players", b, "has settings no match can have"});
    b = good;
    // The last of the four single bytes, at offset 29. It holds a yes or no, so 2 is the smallest
    // value that means neither.
    b[AT_PLAYERS + 3] = 2;
    cases.push_back({"a steering that does not exist", b, "has settings no match can have"});
    b = good;
    put32(b, AT_FRAMES, 0xffffffffu);
    cases.push_back({"huge frame count", b, "claims 4294967295 frames, more than a day"});
    b = good;
    put32(b, AT_FRAMES, 0);
    cases.push_back({"no frames", b, "has no frames"});
    b = good;
    // 2499 is a believable count, so only comparing it with the runs, which still add up to 2500
    // frames, can reveal the mismatch.
    put32(b, AT_FRAMES, 2499);
    cases.push_back({"one frame fewer than the runs", b, "is damaged: its controls"});
    b = good;
    // A flipped bit keeps the length and the layout intact, so this case reaches the check of the
    // bytes that the structural cases above never get to.
    b[b.size() - 20] ^= 0x10;
    cases.push_back({"a flipped bit in a checksum", b, "is damaged: its bytes"});
    b = good;
    b.push_back(0);
    cases.push_back({"a byte too many", b, "has bytes after its end"});
    b = good;
    b.resize(b.size() / 2);
    cases.push_back({"cut in half", b, "is cut short"});
    // rfind with position 0 can match only at the very start, so this asks whether the refusal
    // begins with the reason; whatever follows it is left open.
    for (const Case& c : cases)
        EXPECT_EQ(why(c.bytes).rfind(c.reason, 0), 0u)
            << c.what << ": " << why(c.bytes) << " (wanted " << c.reason << ")";

    // Every cut, wherever it falls, is refused and none reads past the end.
    for (size_t n = 0; n < good.size(); n++) {
        // A copy of exactly n bytes, not a shorter length passed with the full buffer: a read past
        // the end then leaves the allocation, where a memory checker can see it.
        const std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_NE(why(cut), "accepted") << "cut to " << n << " bytes";
    }
}

TEST(DemoFile, LoadNamesTheFileInItsLine) {
    CTempDir dir;
    const std::string path = dir.file("cut.bfd");
    std::vector<uint8_t> bytes = encodedemo(smalldemo(10));
    // 30 bytes end just after the four single bytes (8 + 2 + 16 + 4), so what is there is valid
    // and the file stops where the limit should begin.
    dir.write("cut.bfd", std::string(bytes.begin(), bytes.begin() + 30));
    CDemo out;
    char line[DEMO_ERRORSIZE];
    EXPECT_FALSE(loaddemo(path.c_str(), &out, line, sizeof line));
    EXPECT_EQ(std::string(line), "demo " + path + " is cut short");
    EXPECT_FALSE(loaddemo(dir.file("none.bfd").c_str(), &out, line, sizeof line));
    EXPECT_EQ(std::string(line), "demo " + dir.file("none.bfd") + " cannot be opened");
    // A FIFO would block the open until a writer came; a folder would read as nothing.
    ASSERT_EQ(mkfifo(dir.file("fifo.bfd").c_str(), 0600), 0);
    EXPECT_FALSE(loaddemo(dir.file("fifo.bfd").c_str(), &out, line, sizeof line));
    EXPECT_EQ(std::string(line),
              "demo " + dir.file("fifo.bfd") + " cannot be opened: not a regular file");
    EXPECT_FALSE(loaddemo(dir.path().c_str(), &out, line, sizeof line));
    EXPECT_EQ(std::string(line), "demo " + dir.path() + " cannot be opened: not a regular file");

    // Saves over the cut file from above and loads into the same out that the refused loads were
    // given, so replacing a file and reusing the object are covered too.
    ASSERT_TRUE(savedemo(path.c_str(), smalldemo(1500), line, sizeof line)) << line;
    ASSERT_TRUE(loaddemo(path.c_str(), &out, line, sizeof line)) << line;
    EXPECT_EQ(out.frames.size(), 1500u);
}

// Match 1 keeps the path, and later ones get the number before the extension. A dot counts as the
// start of an extension only inside the file name and not as its first character: my.demos/match
// has none, and neither has .bfd.
TEST(DemoFile, LaterMatchesOfARunAreNumbered) {
    struct Case {
        const char* path;
        int match;
        const char* file;
    } cases[] = {
        {"match.bfd", 1, "match.bfd"},
        {"match.bfd", 2, "match-2.bfd"},
        {"demos/match.bfd", 12, "demos/match-12.bfd"},
        {"match", 3, "match-3"},
        {"my.demos/match", 2, "my.demos/match-2"},
        {".bfd", 2, ".bfd-2"},
    };
    for (const Case& c : cases) {
        char out[256];
        numberedpath(c.path, c.match, out, sizeof out);
        EXPECT_STREQ(out, c.file) << c.path << " match " << c.match;
    }
}

// The shipped demos read and written again give their very bytes: the file format is
// the one they were recorded in, both ways.
TEST(DemoFile, ShippedDemosAreWrittenAsTheyWereRecorded) {
    // Equal bytes ask for more than equal content: an encoder that split the runs differently
    // would still decode well but fail here. As decodedemo refuses another game version, these
    // files must also carry the current one.
    for (const char* name : {"chicken", "frag", "lives", "nolimit", "time"}) {
        const std::string bytes =
            readfile(std::string(BOPFRAY_SOURCE_DIR) + "/tests/demos/" + name + ".bfd");
        ASSERT_FALSE(bytes.empty()) << name;
        CDemo demo;
        char text[DEMO_ERRORSIZE];
        ASSERT_TRUE(decodedemo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &demo,
                               text, sizeof text))
            << name << ": " << text;
        const std::vector<uint8_t> again = encodedemo(demo);
        EXPECT_EQ(std::string(again.begin(), again.end()), bytes) << name;
    }
}

namespace {

// The names in a folder, sorted: what a write left behind, temporary files included.
std::vector<std::string> listing(const CTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so without sorting the comparison with an expected
    // list would depend on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

// Makes every write to a regular file beyond bytes fail (EFBIG), as a full disk does,
// for the lifetime of the object.
class CFileSizeLimit {
  public:
    // SIGXFSZ ends the process by default; only when it is ignored does the write return an error.
    // It is therefore ignored before the limit is set. The limit holds for the whole process, so
    // objects of this class belong in a small block.
    explicit CFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &kept);
        oldhandler = signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A lowered hard limit could not be raised again without
        // privileges, and the destructor would fail to restore it.
        rlimit limit = {bytes, kept.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse: the old limit returns first, so the signal is still ignored for as long
    // as the small limit holds.
    ~CFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &kept);
        signal(SIGXFSZ, oldhandler);
    }

  private:
    rlimit kept;
    void (*oldhandler)(int);
};

} // namespace

// The search starts at first and goes up to the first number whose file does not exist. With first
// 3 and only m-2.bfd present, the result is m-3.bfd although m.bfd is free. The number is
// returned, and 0 is kept for failure.
TEST(DemoFile, ANewDemoTakesTheFirstFreeName) {
    struct Case {
        const char* shows;
        std::vector<std::string> existing;
        int first;
        std::string written;
    } cases[] = {
        {"a free name is used as it is", {}, 1, "m.bfd"},
        {"another run's demo is passed over", {"m.bfd"}, 1, "m-2.bfd"},
        {"every taken name is passed over", {"m.bfd", "m-2.bfd", "m-3.bfd"}, 1, "m-4.bfd"},
        {"a later match starts after the last it wrote", {"m-2.bfd"}, 3, "m-3.bfd"},
        {"a gap left by a deleted demo is used", {"m-3.bfd"}, 2, "m-2.bfd"},
    };
    for (const Case& c : cases) {
        CTempDir dir;
        // Each file holds its own name, so one that was overwritten or swapped with another is
        // noticed when it is read back below.
        for (const std::string& name : c.existing)
            dir.write(name, "kept " + name);
        const std::string path = dir.file("m.bfd");
        char chosen[DEMO_PATHSIZE] = "", error[DEMO_ERRORSIZE] = "";
        const int n = savenewdemo(path.c_str(), c.first, smalldemo(20), chosen, sizeof chosen,
                                  error, sizeof error);
        ASSERT_NE(n, 0) << c.shows << ": " << error;
        EXPECT_EQ(std::string(chosen), dir.file(c.written)) << c.shows;
        char expected[DEMO_PATHSIZE];
        numberedpath(path.c_str(), n, expected, sizeof expected);
        EXPECT_STREQ(chosen, expected) << c.shows << ": the number returned names the file";
        for (const std::string& name : c.existing)
            EXPECT_EQ(readfile(dir.file(name)), "kept " + name) << c.shows << ": " << name;
        CDemo back;
        EXPECT_TRUE(loaddemo(chosen, &back, error, sizeof error)) << c.shows << ": " << error;
        // The folder must hold the old files plus exactly one new one. Sorting puts m-2.bfd before
        // m.bfd, as '-' comes before '.', just as in listing.
        std::vector<std::string> names = c.existing;
        names.push_back(c.written);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(listing(dir), names) << c.shows << ": no temporary file is left";
    }
}

TEST(DemoFile, AFailedWriteLeavesNoFileAndKeepsTheOldOne) {
    CTempDir dir;
    const std::string path = dir.file("m.bfd");
    const std::vector<uint8_t> bytes = encodedemo(smalldemo(5000));
    ASSERT_GT(bytes.size(), 200u);
    char chosen[DEMO_PATHSIZE] = "", error[DEMO_ERRORSIZE] = "";
    {
        // The demo is over 200 bytes, as asserted above, so the limit strikes in the middle of the
        // write. The block ends before the checks, so nothing else is written under the limit.
        CFileSizeLimit full(100); // the disk fills up after 100 bytes
        EXPECT_EQ(savenewdemo(path.c_str(), 1, smalldemo(5000), chosen, sizeof chosen, error,
                              sizeof error),
                  0);
    }
    EXPECT_EQ(std::string(error), "demo " + path + " could not be written: File too large");
    EXPECT_TRUE(listing(dir).empty()) << "neither an empty nor a cut demo is left";

    dir.write("m.bfd", "the old demo");
    {
        CFileSizeLimit full(100);
        EXPECT_FALSE(savedemo(path.c_str(), smalldemo(5000), error, sizeof error));
    }
    EXPECT_EQ(readfile(path), "the old demo") << "the file is replaced only by a whole demo";
    EXPECT_EQ(listing(dir), std::vector<std::string>{"m.bfd"});

    // The folder gone does not exist. The save must report that, and the last listing shows that
    // it was not created either.
    const std::string nofolder = dir.file("gone/m.bfd");
    EXPECT_EQ(
        savenewdemo(nofolder.c_str(), 1, smalldemo(5), chosen, sizeof chosen, error, sizeof error),
        0);
    EXPECT_EQ(std::string(error),
              "demo " + nofolder + " could not be written: No such file or directory");

    // A path too long for the temporary file's name is refused, never cut to another name.
    const std::string longpath = dir.file(std::string(DEMO_PATHSIZE, 'a') + ".bfd");
    EXPECT_EQ(
        savenewdemo(longpath.c_str(), 1, smalldemo(5), chosen, sizeof chosen, error, sizeof error),
        0);
    // Only the beginning is compared, because the path alone is longer than DEMO_PATHSIZE and the
    // message has just DEMO_ERRORSIZE bytes.
    EXPECT_EQ(std::string(error).rfind("demo " + dir.path(), 0), 0u) << error;
    EXPECT_EQ(listing(dir), std::vector<std::string>{"m.bfd"});
}
