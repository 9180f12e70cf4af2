// The map line: stepping through the level ring, reloading and pre-drawing at once.

#include "core/settings.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "level/maplist.h"
#include "menu/menu.h"
#include "menufixture.h"
#include "support/testsupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Tile colours of the fixture tileset, by tile index 1..3 (RGB).
const Uint8 TILECOLOURS[4][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {0, 0, 128}};

// Colour of the plain background picture.
const Uint8 BACKGROUND[3] = {64, 64, 64};

// A level file whose top-left cell holds tile and every other cell is empty.
std::string levelfile(int32_t tile) {
    std::string bytes;
    for (int cell = 0; cell < MAP_COLUMNS * MAP_ROWS; cell++) {
        int32_t v = cell == 0 ? tile : TILE_EMPTY;
        for (int b = 0; b < 4; b++)
            bytes.push_back(static_cast<char>((v >> (8 * b)) & 0xff));
    }
    return bytes;
}

class MenuMapLine : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Tiles 1..3 are solid red, green and blue; the background is dark grey.
        SDL_FreeSurface(map.tileset);
        map.tileset = makesurface(12 * TILE_SIZE, 8 * TILE_SIZE, 16, 0, 0, 0);
        for (int t = 1; t <= 3; t++) {
            SDL_Rect r = {static_cast<Sint16>(t * TILE_SIZE), 0, TILE_SIZE, TILE_SIZE};
            SDL_FillRect(map.tileset, &r,
                         SDL_MapRGB(map.tileset->format, TILECOLOURS[t][0], TILECOLOURS[t][1],
                                    TILECOLOURS[t][2]));
        }
        for (int t = 0; t <= TILE_COUNT; t++)
            map.tiletypes[t] = TILE_PASSABLE;
        setsolid(spr_background, SCREEN_WIDTH, SCREEN_HEIGHT, BACKGROUND[0], BACKGROUND[1],
                 BACKGROUND[2]);
    }
    void TearDown() override {
        SDL_FreeSurface(map.tileset);
        map.tileset = nullptr;
        MenuTest::TearDown();
    }

    // Paints the pre-drawn background black so that a fresh pre-draw shows.
    void spoil() {
        setsolid(spr_levelbg, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 0);
        for (int32_t& t : map.tiles)
            t = 7;
    }

    // The level in map and on spr_levelbg is the one whose corner holds tile.
    void expectlevel(int tile) {
        EXPECT_EQ(map.tiles[0], tile);
        EXPECT_EQ(map.tiles[1], TILE_EMPTY);
        EXPECT_TRUE(hascolour(spr_levelbg.surface, 10, 10, TILECOLOURS[tile]));
        EXPECT_TRUE(hascolour(spr_levelbg.surface, 100, 100, BACKGROUND))
            << "the background under the empty cells";
    }
};

TEST_F(MenuMapLine, StepsThroughTheRingBothWaysAndReloads) {
    CTempDir dir;
    dir.write("maps/a.map", levelfile(1));
    dir.write("maps/b.map", levelfile(2));
    dir.write("maps/c.map", levelfile(3));
    CWorkDir work(dir.path());
    CMapList levels("maps", "maps/");
    CMenuRings rings(levels);
    menukey(SDLK_DOWN);
    menukey(SDLK_DOWN);
    ASSERT_EQ(selecteditem, &rings.mapline);

    struct Row {
        SDLKey key;
        const char* file; // the selected entry afterwards
        int tile;         // its corner tile
    } rows[] = {
        {SDLK_RIGHT, "maps/b.map", 2}, {SDLK_RIGHT, "maps/c.map", 3}, {SDLK_RIGHT, "maps/a.map", 1},
        {SDLK_LEFT, "maps/c.map", 3},  {SDLK_LEFT, "maps/b.map", 2},  {SDLK_LEFT, "maps/a.map", 1},
    };
    ASSERT_STREQ(levels.current->filename, "maps/a.map");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        spoil();
        bool leaves = true;
        capturelog([&] { leaves = menukey(row.key); });
        EXPECT_FALSE(leaves);
        EXPECT_STREQ(levels.current->filename, row.file);
        expectlevel(row.tile);
    }
    EXPECT_EQ(gamestate, GS_MENU);
}

TEST_F(MenuMapLine, ASingleLevelReloadsItself) {
    CTempDir dir;
    dir.write("maps/only.map", levelfile(2));
    CWorkDir work(dir.path());
    CMapList levels("maps", "maps/");
    CMenuRings rings(levels);
    setmenu(&rings.mapline);
    for (SDLKey key : {SDLK_LEFT, SDLK_RIGHT}) {
        SCOPED_TRACE(key);
        spoil();
        std::string log = capturelog([&] { menukey(key); });
        EXPECT_NE(log.find("loading map maps/only.map"), std::string::npos) << log;
        EXPECT_EQ(levels.current, levels.root);
        expectlevel(2);
    }
}

TEST(MenuMapName, DropsTheFolderPrefixOnly) {
    struct Row {
        const char* filename;
        const char* name;
    } rows[] = {
        {"maps/b.map", "b.map"},
        {"maps/directory is empty", "directory is empty"},
        {"maps/", ""},
        {"map", "map"}, // shorter than the prefix: shown whole, never read past its end
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.filename);
        EXPECT_STREQ(maplevelname(row.filename), row.name);
    }
}

} // namespace
