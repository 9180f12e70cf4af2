// Level files: the transposing reader, out-of-range values, the tile-type file, the
// tileset image and the pre-drawn background.

#include "gfx/sprite.h"
#include "level/map.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Signed 32-bit little-endian values, the layout of both file kinds.
std::string int32s(const std::vector<int32_t>& values) {
    std::string bytes;
    for (int32_t v : values) {
        // Made unsigned first so that the shifts work on the plain bit pattern: -5 becomes the
        // bytes FB FF FF FF.
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; i++)
            bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// A level file, row by row, of the given cell function.
template <typename F> std::string levelfile(F cell) {
    // Files hold rows one after another, so the row loop is the outer one. The map in memory is
    // laid out by columns instead, and the tests rely on that difference.
    std::vector<int32_t> v;
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLUMNS; c++)
            v.push_back(cell(c, r));
    return int32s(v);
}

// The colour of tile t in the fixture tileset: distinct for every tile even at 16 bits.
void tilecolour(int t, Uint8& r, Uint8& g, Uint8& b) {
    // Red takes steps of 32 and green steps of 16, which survive the bits lost at 16-bit depth.
    // Tile 13 gives (160, 16, 128) and tile 95 gives (224, 176, 128).
    r = static_cast<Uint8>(t % 8 * 32);
    g = static_cast<Uint8>(t / 8 * 16);
    b = 128;
}

// What (r, g, b) reads back as from a surface of s's format.
void quantise(SDL_Surface* s, Uint8& r, Uint8& g, Uint8& b) {
    // Overwrites the colour passed in with its rounded form.
    SDL_GetRGB(SDL_MapRGB(s->format, r, g, b), s->format, &r, &g, &b);
}

::testing::AssertionResult pixelis(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b) {
    // Rounds the expected colour first, so a test can name any colour without knowing the
    // surface's depth.
    quantise(s, r, g, b);
    Uint8 pr, pg, pb;
    readrgb(s, x, y, pr, pg, pb);
    if (pr == r && pg == g && pb == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << int(pr) << "," << int(pg) << "," << int(pb)
           << ", expected " << int(r) << "," << int(g) << "," << int(b);
}

::testing::AssertionResult showstile(SDL_Surface* s, int column, int row, int t) {
    Uint8 r, g, b;
    tilecolour(t, r, g, b);
    // Opposite corners of the cell: a source rectangle off by any amount shows a neighbour.
    ::testing::AssertionResult first = pixelis(s, column * 32 + 31, row * 32, r, g, b);
    // Returns the first failure with its own message, so the report names the corner that was
    // wrong.
    if (!first) return first;
    return pixelis(s, column * 32, row * 32 + 31, r, g, b);
}

// Shared ground for the level tests: all of them work on the one global map, which SetUp fills
// with values a load has to replace. The helpers write a file into the test's folder, load it and
// return what was logged.
class LevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testvideo();
        for (int32_t& t : map.tiles)
            t = 0;
        // What a stale level would leave: every tile blocks, an empty cell never does.
        for (int32_t& t : map.tiletypes)
            t = TILE_BLOCKING;
        map.tiletypes[TILE_EMPTY] = TILE_PASSABLE;
    }

    // Writes the 384x256 tileset image: tile t filled with tilecolour(t), and the top-left
    // quarter of tile 0 magenta (transparent).
    std::string writetilesetimage() {
        // The tileset is 12 tiles wide and 8 high. Tile 13 has 13 % 12 = 1 and 13 / 12 = 1, so its
        // cell starts at (32, 32).
        SDL_Surface* image = makesurface(384, 256, 24, 0, 0, 0);
        for (int t = 0; t < TILE_COUNT; t++) {
            Uint8 r, g, b;
            tilecolour(t, r, g, b);
            SDL_Rect cell = {static_cast<Sint16>(t % 12 * 32), static_cast<Sint16>(t / 12 * 32), 32,
                             32};
            SDL_FillRect(image, &cell, SDL_MapRGB(image->format, r, g, b));
        }
        // Cut after the tiles are filled, or tile 0 would cover it. The two corners that showstile
        // reads, top right and bottom left, lie outside this hole.
        SDL_Rect hole = {0, 0, 16, 16};
        SDL_FillRect(image, &hole, SDL_MapRGB(image->format, 255, 0, 255));
        const std::string path = dir.file("tileset.bmp");
        EXPECT_EQ(SDL_SaveBMP(image, path.c_str()), 0);
        SDL_FreeSurface(image);
        return path;
    }

    // Loads types (96 of them unless given otherwise) and the fixture image.
    std::string loadfixture(const std::vector<int32_t>& types) {
        // The number of types is up to the caller, so short and overlong files go through the same
        // path.
        dir.write("tileset.tls", int32s(types));
        const std::string image = writetilesetimage();
        return capturelog([&] { map.loadtileset(dir.file("tileset.tls").c_str(), image.c_str()); });
    }

    std::string loadlevel(const std::string& bytes) {
        dir.write("level.map", bytes);
        return capturelog([&] { map.loadmap(dir.file("level.map").c_str()); });
    }

    CTempDir dir;
};

// Each value is the cell's position in the file, with 20 columns to a row, taken modulo 97. That
// keeps it within 0 to 96, so no value is replaced as out of range, and a swapped row and column
// shows at once.
TEST_F(LevelTest, TransposesRowsIntoColumns) {
    EXPECT_EQ(loadlevel(levelfile([](int c, int r) { return (c + 20 * r) % 97; })),
              "loading map " + dir.file("level.map") + " ... done\n");
    for (int c = 0; c < MAP_COLUMNS; c++)
        for (int r = 0; r < MAP_ROWS; r++)
            ASSERT_EQ(map.tiles[c * MAP_ROWS + r], (c + 20 * r) % 97)
                << "column " << c << " row " << r;
    // Byte offset 180 is column 5, row 2, held as element 77.
    EXPECT_EQ(map.tiles[77], 45);
}

TEST_F(LevelTest, ShortFilesLeaveTheRestEmpty) {
    struct Case {
        const char* what;
        size_t bytes;
        int filledcells; // cells of row 0 read, in file order
    };
    const Case cases[] = {
        {"80 bytes fill row 0 only", 80, 20},
        {"a trailing partial value is not read", 82, 20},
        {"3 bytes read nothing", 3, 0},
        {"an empty file is an empty level", 0, 0},
    };
    const std::string full = levelfile([](int, int) { return 5; });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Cut by bytes, not by values: 82 bytes hold 20 whole values and half of another.
        loadlevel(full.substr(0, k.bytes));
        for (int r = 0; r < MAP_ROWS; r++)
            for (int c = 0; c < MAP_COLUMNS; c++)
                ASSERT_EQ(map.tiles[c * MAP_ROWS + r], 20 * r + c < k.filledcells ? 5 : TILE_EMPTY)
                    << "column " << c << " row " << r;
    }
}

TEST_F(LevelTest, ValuesWithoutATileAreEmptyCells) {
    struct Case {
        const char* what;
        int32_t value;
        int32_t stored;
    };
    const Case cases[] = {
        {"first tile", 0, 0},
        {"last tile", 95, 95},
        {"empty", 96, 96},
        {"just below", -1, TILE_EMPTY},
        {"just above", 97, TILE_EMPTY},
        {"INT_MIN", INT_MIN, TILE_EMPTY},
        {"INT_MAX", INT_MAX, TILE_EMPTY},
    };
    // With all real tiles blocking, a passable answer below can only come from an empty cell.
    loadfixture(std::vector<int32_t>(TILE_COUNT, TILE_BLOCKING));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A single odd cell in an empty level: column 3, row 4 is element 3 * 15 + 4 = 49.
        loadlevel(levelfile([&](int c, int r) { return c == 3 && r == 4 ? k.value : 96; }));
        EXPECT_EQ(map.tiles[3 * MAP_ROWS + 4], k.stored);
        EXPECT_EQ(map.tiletype(3, 4), k.stored == TILE_EMPTY ? TILE_PASSABLE : TILE_BLOCKING);
    }
}

// SetUp filled the grid with tile 0, which blocks, so a load that left the old level standing
// would fail here.
TEST_F(LevelTest, MissingLevelIsEmpty) {
    const std::string path = dir.file("nowhere.map");
    EXPECT_EQ(capturelog([&] { map.loadmap(path.c_str()); }),
              "loading map " + path + " ... \n ERROR: couldn't open map\n");
    for (int c = 0; c < MAP_COLUMNS; c++)
        for (int r = 0; r < MAP_ROWS; r++) {
            ASSERT_EQ(map.tiles[c * MAP_ROWS + r], TILE_EMPTY);
            ASSERT_EQ(map.tiletype(c, r), TILE_PASSABLE);
        }
}

TEST_F(LevelTest, TileTypes) {
    // 97 values: the one past the 96 types is ignored, so an empty cell stays passable.
    std::vector<int32_t> types(TILE_COUNT + 1, TILE_BLOCKING);
    types[0] = TILE_PLATFORM;
    types[7] = -5;                             // kept as read
    map.tiletypes[TILE_EMPTY] = TILE_BLOCKING; // a load makes the empty cell passable again
    const std::string log = loadfixture(types);
    EXPECT_EQ(log, "loading tile set from " + dir.file("tileset.tls") + " ... done\n" +
                       "loading tile set suface from " + dir.file("tileset.bmp") + " ... done\n");
    EXPECT_EQ(map.tiletypes[7], -5);
    EXPECT_EQ(map.tiletypes[TILE_EMPTY], TILE_PASSABLE);

    // Column 1 is filled with tile 7 from top to bottom, and only the top cell of column 0 has
    // tile 0.
    loadlevel(levelfile([](int c, int r) { return c == 0 && r == 0 ? 0 : c == 1 ? 7 : 96; }));
    EXPECT_EQ(map.tiletype(0, 0), TILE_PLATFORM) << "tile 0 has the file's first type";
    EXPECT_EQ(map.tiletype(1, 9), -5);
    EXPECT_EQ(map.tiletype(0, 1), TILE_PASSABLE) << "empty cell";

    struct Cell {
        int column, row;
        int32_t type;
    };
    for (int32_t& t : map.tiles)
        t = 1; // every cell of the grid blocks
    // Cells outside the grid must be turned away by column and row, not by the computed index: (0,
    // 15) would give element 15, which is column 1, row 0, and blocks.
    const Cell cells[] = {{19, 14, TILE_BLOCKING}, {-1, 0, TILE_PASSABLE},
                          {20, 0, TILE_PASSABLE},  {0, -1, TILE_PASSABLE},
                          {0, 15, TILE_PASSABLE},  {INT_MIN, INT_MAX, TILE_PASSABLE}};
    for (const Cell& k : cells)
        EXPECT_EQ(map.tiletype(k.column, k.row), k.type) << k.column << ", " << k.row;
}

TEST_F(LevelTest, ShortTypeFileLeavesTypesPassable) {
    loadfixture({TILE_BLOCKING, TILE_PLATFORM});
    EXPECT_EQ(map.tiletypes[0], TILE_BLOCKING);
    EXPECT_EQ(map.tiletypes[1], TILE_PLATFORM);
    // Runs up to and including the empty cell's type. SetUp left the real tiles blocking, so the
    // load itself must have reset those the file does not cover.
    for (int t = 2; t <= TILE_EMPTY; t++)
        ASSERT_EQ(map.tiletypes[t], TILE_PASSABLE) << t;
}

TEST_F(LevelTest, MissingTypeFileKeepsTheImage) {
    loadfixture(std::vector<int32_t>(TILE_COUNT, TILE_BLOCKING));
    // Kept to compare later: the same pointer means that the failed load left the image alone.
    SDL_Surface* image = map.tileset;
    ASSERT_NE(image, nullptr);
    // A value no load would write, so that it shows whether the failed load touched this entry.
    map.tiletypes[TILE_EMPTY] = 3; // the type of an empty cell is not the file's to change
    const std::string types = dir.file("missing.tls");
    // The image path names a file that was never written. The log ends with the type file's error,
    // so the image was not even tried.
    const std::string log =
        capturelog([&] { map.loadtileset(types.c_str(), dir.file("other.bmp").c_str()); });
    EXPECT_EQ(log,
              "loading tile set from " + types + " ... \n ERROR: couldn't open tileset file.\n");
    for (int t = 0; t < TILE_COUNT; t++)
        ASSERT_EQ(map.tiletypes[t], TILE_PASSABLE) << t;
    EXPECT_EQ(map.tiletypes[TILE_EMPTY], 3);
    EXPECT_EQ(map.tileset, image) << "neither freed nor reloaded";
    // The map is global, so the odd type is taken out again.
    map.tiletypes[TILE_EMPTY] = TILE_PASSABLE;
}

TEST_F(LevelTest, MissingImageDrawsNothing) {
    // Loads a good image first, so the null checked below shows that a failed load also gives up
    // the earlier one.
    loadfixture(std::vector<int32_t>(TILE_COUNT, TILE_BLOCKING));
    const std::string image = dir.file("missing.bmp");
    std::string error;
    const std::string log = capturelog([&] {
        map.loadtileset(dir.file("tileset.tls").c_str(), image.c_str());
        // Read right after the load, since a later SDL call could replace the message.
        error = SDL_GetError();
    });
    EXPECT_EQ(log, "loading tile set from " + dir.file("tileset.tls") + " ... done\n" +
                       "loading tile set suface from " + image + " ... \n ERROR: Couldn't load " +
                       image + ": " + error + "\n");
    EXPECT_EQ(map.tileset, nullptr);
    EXPECT_EQ(map.tiletypes[4], TILE_BLOCKING) << "the types still work";

    // Every cell has a tile, so an untouched canvas can only be due to the missing image.
    loadlevel(levelfile([](int, int) { return 13; }));
    SDL_Surface* canvas = makesurface(640, 480, 16, 10, 200, 30);
    map.drawmap(canvas);
    EXPECT_TRUE(pixelis(canvas, 100, 100, 10, 200, 30));
    SDL_FreeSurface(canvas);
}

TEST_F(LevelTest, DrawsEachCellFromItsTile) {
    loadfixture(std::vector<int32_t>(TILE_COUNT, TILE_PASSABLE));
    // Tile 13 sits at (32, 32) of the tileset, tile 95 at (352, 224).
    loadlevel(levelfile([](int c, int r) {
        // The cells test the cutting from several sides: tile 13 is off both axes, 95 is the last
        // tile, and 11 ends the first row of the tileset, at (352, 0).
        if (c == 2 && r == 3) return 13;
        if (c == 19 && r == 14) return 95;
        if (c == 0 && r == 0) return 0;
        if (c == 7 && r == 1) return 11;
        return 96;
    }));
    SDL_Surface* canvas = makesurface(640, 480, 16, 10, 200, 30);
    map.drawmap(canvas);
    EXPECT_TRUE(showstile(canvas, 2, 3, 13));
    EXPECT_TRUE(showstile(canvas, 19, 14, 95));
    EXPECT_TRUE(showstile(canvas, 7, 1, 11));
    EXPECT_TRUE(showstile(canvas, 0, 0, 0));
    // (5, 5) lies in the 16 x 16 magenta corner of tile 0, so the canvas colour must show through.
    EXPECT_TRUE(pixelis(canvas, 5, 5, 10, 200, 30)) << "magenta is transparent";
    EXPECT_TRUE(pixelis(canvas, 3 * 32 + 5, 3 * 32 + 5, 10, 200, 30)) << "empty cell";
    SDL_FreeSurface(canvas);
}

TEST_F(LevelTest, PredrawCopiesTheBackgroundUnderTheLevel) {
    loadfixture(std::vector<int32_t>(TILE_COUNT, TILE_PASSABLE));
    CSprite background, target;
    background.surface = makesurface(640, 480, 16, 90, 40, 160);
    target.surface = makesurface(640, 480, 16, 0, 0, 0);

    // A missing file gives an empty level, so the first predraw should be the background alone.
    map.loadmap(dir.file("missing.map").c_str());
    EXPECT_EQ(capturelog([&] { map.predraw(background, target); }), "predrawing map... done!\n");
    // Steps of 17 and 13 do not divide the 32-pixel cells, so the samples fall on many different
    // places within them.
    for (int y = 0; y < 480; y += 17)
        for (int x = 0; x < 640; x += 13)
            ASSERT_TRUE(pixelis(target.surface, x, y, 90, 40, 160));

    loadlevel(levelfile([](int c, int r) { return c == 4 && r == 6 ? 50 : 96; }));
    // Drawn into the same target again: the tile goes on top of a new copy, and the last pixel, in
    // an empty cell, stays background.
    capturelog([&] { map.predraw(background, target); });
    EXPECT_TRUE(showstile(target.surface, 4, 6, 50));
    EXPECT_TRUE(pixelis(target.surface, 639, 479, 90, 40, 160));
    EXPECT_TRUE(pixelis(background.surface, 4 * 32 + 1, 6 * 32 + 1, 90, 40, 160))
        << "the background itself is untouched";
}

} // namespace
