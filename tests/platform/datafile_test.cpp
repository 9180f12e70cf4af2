// Data files in a hostile folder: special files in place of data files are refused
// without blocking by every loader, and image headers claiming too much are refused
// before SDL allocates for them.
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "level/map.h"
#include "platform/datafile.h"
#include "platform/sounddecode.h"
#include "support/bytes.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each row fixes both results of opendatafd: whether a descriptor comes back, and the exact text
// left in why. A missing file fails with an empty reason, while a path that exists but is no
// regular file fails with a message.
TEST(DataFile, OnlyRegularFilesOpen) {
    CTempDir dir;
    dir.write("plain.bin", "abc");
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here, so a plain blocking open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    // The link itself is neither file nor FIFO; its row expects the verdict to follow what the
    // link leads to.
    ASSERT_EQ(symlink(dir.file("fifo").c_str(), dir.file("link-to-fifo").c_str()), 0);
    struct Row {
        const char* name;
        std::string path;
        bool opens;
        const char* why;
    } rows[] = {
        {"a regular file", dir.file("plain.bin"), true, ""},
        {"a missing file: no more to say", dir.file("gone.bin"), false, ""},
        {"a FIFO nobody writes to", dir.file("fifo"), false, "not a regular file"},
        {"a link to a FIFO", dir.file("link-to-fifo"), false, "not a regular file"},
        {"a folder", dir.file("folder"), false, "not a regular file"},
        {"an endless device", "/dev/zero", false, "not a regular file"},
        {"below a file", dir.file("plain.bin/x"), false, "Not a directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The buffer starts filled, so the rows expecting an empty reason pass only if the call
        // clears it, on success as well as for a missing file.
        char why[DATAFILE_WHYSIZE] = "left over";
        int fd = opendatafd(row.path.c_str(), why, sizeof why);
        EXPECT_EQ(fd >= 0, row.opens);
        EXPECT_STREQ(why, row.why);
        if (fd < 0) continue;
        char bytes[4] = {};
        // The buffer is one byte longer than the file, so a result of 3 means the read met the end
        // of the file and was not cut by the buffer.
        EXPECT_EQ(read(fd, bytes, sizeof bytes), 3); // readable, and not left non-blocking
        close(fd);
    }
}

// Every loader of the game given a FIFO: each must come back at once with its failure.
// Before, the first of these waited in open() for a writer that never came.
TEST(DataFile, EveryLoaderRefusesAFifo) {
    testvideo();
    CTempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::string fifo = dir.file("fifo");

    CFont font;
    std::string log = capturelog([&] { EXPECT_FALSE(font.load(fifo.c_str())); });
    EXPECT_EQ(log, "loading font " + fifo + " ... \n ERROR: couldn't load file " + fifo +
                       ": Couldn't open " + fifo + ": not a regular file\n");

    CSprite sprite;
    log = capturelog([&] { EXPECT_FALSE(sprite.load(fifo.c_str())); });
    EXPECT_EQ(log, "loading sprite " + fifo + " ... \n ERROR: Couldn't load " + fifo +
                       ": Couldn't open " + fifo + ": not a regular file\n");

    CMap level;
    // No result is checked for the two map loaders, so the captured log is the only evidence that
    // they refused the FIFO.
    log = capturelog([&] { level.loadtileset(fifo.c_str(), fifo.c_str()); });
    EXPECT_EQ(log, "loading tile set from " + fifo +
                       " ... \n ERROR: couldn't open tileset file.\n " + fifo +
                       ": not a regular file\n");
    log = capturelog([&] { level.loadmap(fifo.c_str()); });
    EXPECT_EQ(log, "loading map " + fifo + " ... \n ERROR: couldn't open map\n " + fifo +
                       ": not a regular file\n");

    CSoundPcm pcm;
    EXPECT_FALSE(decodemp3(fifo.c_str(), pcm));
}

// A BMP header of w x h pixels at the given depth, with no pixels after it.
std::string bmpheader(int64_t w, int64_t h, int bits, int infosize = 40) {
    // The file header takes 14 bytes: the two letters, the file size, a reserved number and the
    // offset of the pixels. With the 40-byte info header that makes 54, used both as size and as
    // offset.
    std::string s = "BM";
    putle32(s, 54);
    putle32(s, 0);
    putle32(s, 54);
    putle32(s, infosize);
    // The 12-byte info header stores width and height in 16 bits each, so 65535 is the most it can
    // claim. This form ends after 26 bytes.
    if (infosize == 12) {
        putle16(s, static_cast<int>(w));
        putle16(s, static_cast<int>(h));
        putle16(s, 1);
        putle16(s, bits);
        return s;
    }
    // A negative height is written as its two's complement bit pattern and means rows stored from
    // the top down.
    putle32(s, w);
    putle32(s, h);
    putle16(s, 1);
    putle16(s, bits);
    // 30 bytes are written by now; the 24 zeros fill the remaining info fields up to 54.
    s.append(24, '\0');
    return s;
}

// Side length and total size are separate limits. 4096 x 4096 at 4 bytes a pixel is exactly 64 MiB
// and passes; at 64 bits it would be 128 MiB and fails. 4097 x 1 at 24 bits needs only about 12
// KB, yet fails on its width. INT32_MIN has no positive counterpart in 32 bits, so its size cannot
// be found by plain negation.
TEST(DataFile, ImageHeadersOverTheLimitAreRefused) {
    CTempDir dir;
    struct Row {
        const char* name;
        std::string bytes;
        bool refused;
    } rows[] = {
        {"the largest accepted", bmpheader(4096, 4096, 32), false},
        {"one column too wide", bmpheader(4097, 1, 24), true},
        {"one row too tall", bmpheader(1, 4097, 8), true},
        {"too tall, rows top-down", bmpheader(16, -4097, 24), true},
        {"the most negative height", bmpheader(16, INT32_MIN, 24), true},
        {"30000 x 30000 x 32 in 54 bytes", bmpheader(30000, 30000, 32), true},
        {"an old 16-bit header at its largest", bmpheader(65535, 65535, 24, 12), true},
        {"an old 16-bit header within the limit", bmpheader(640, 480, 24, 12), false},
        {"a depth no BMP has, 4096 x 4096", bmpheader(4096, 4096, 64), true},
        {"a header cut short is SDL's to refuse", bmpheader(30000, 30000, 32).substr(0, 20), false},
        {"not a BMP at all", std::string(54, 'x'), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dir.write("image.bmp", row.bytes);
        // SDL keeps its last error until it is replaced or cleared, so without this a refusal that
        // set no message could pass on the text of an earlier row.
        SDL_ClearError();
        SDL_RWops* rw = openimage(dir.file("image.bmp").c_str());
        // Not refused means only that a stream came back: the cut header and the file that is no
        // BMP get one too, and are left for the decoder to reject.
        EXPECT_EQ(rw == nullptr, row.refused);
        if (rw) {
            // SDL decodes from the current position, so any bytes read to check the header must be
            // given back by seeking to the start.
            EXPECT_EQ(SDL_RWtell(rw), 0) << "the stream must start at the header";
            SDL_RWclose(rw);
        } else {
            EXPECT_NE(strstr(SDL_GetError(), "over the limit of 4096x4096, 64 MiB"), nullptr)
                << SDL_GetError();
        }
    }
}

// The row test reads the refusal from SDL's error; this one follows the same text through a sprite
// load, where it must appear in the log behind the loader's own prefix.
TEST(DataFile, TheGiantHeaderReachesTheLogAsTheLoadersReason) {
    testvideo();
    CTempDir dir;
    // The header claims 30000 x 30000 x 4 bytes, about 3.6 GB, in a file of 54 bytes.
    dir.write("giant.bmp", bmpheader(30000, 30000, 32));
    const std::string path = dir.file("giant.bmp");
    CSprite sprite;
    std::string log = capturelog([&] { EXPECT_FALSE(sprite.load(path.c_str())); });
    EXPECT_EQ(log, "loading sprite " + path + " ... \n ERROR: Couldn't load " + path +
                       ": image of 30000x30000 pixels at 32 bits is over the limit of 4096x4096, "
                       "64 MiB\n");
}

} // namespace
