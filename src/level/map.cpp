#include "level/map.h"

#include "gfx/sprite.h"
#include "platform/datafile.h"

#include <cstdio>

CMap map; // the one level; loaded at start-up and on every step through the level ring

// Reads one signed 32-bit little-endian value; false when fewer than 4 bytes were left.
static bool readint32(FILE* file, int32_t& value) {
    unsigned char b[4];
    if (fread(b, 1, sizeof b, file) != sizeof b) return false;
    value =
        static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// A file that is there but cannot be read gets its cause on a line of its own; a
// missing file says no more than "couldn't open".
static void reportcause(const char* path, const char* why) {
    if (*why) printf(" %s: %s\n", path, why);
}

CMap::~CMap() {
    if (tileset) SDL_FreeSurface(tileset);
    tileset = nullptr;
}

void CMap::cleartileset() {
    for (int i = 0; i < TILE_COUNT; i++)
        tiletypes[i] = TILE_PASSABLE;
    srcrect.w = TILE_SIZE;
    srcrect.h = TILE_SIZE;
}

void CMap::loadtileset(const char* typefile, const char* imagefile) {
    cleartileset();
    printf("loading tile set from %s ... ", typefile);
    char why[DATAFILE_WHYSIZE];
    FILE* file = opendatafile(typefile, why, sizeof why);
    if (!file) {
        printf("\n ERROR: couldn't open tileset file.\n");
        reportcause(typefile, why);
        return;
    }
    // Types are kept as read: only comparisons with the TILE_ values give them meaning.
    for (int i = 0; i < TILE_COUNT; i++) {
        int32_t value;
        if (readint32(file, value)) tiletypes[i] = value;
    }
    tiletypes[TILE_EMPTY] = TILE_PASSABLE;
    fclose(file);
    printf("done\n");

    printf("loading tile set suface from %s ... ", imagefile);
    if (tileset) {
        SDL_FreeSurface(tileset);
        tileset = nullptr;
    }
    SDL_RWops* rw = openimage(imagefile);
    if (rw) tileset = SDL_LoadBMP_RW(rw, 1);
    if (!tileset) {
        printf("\n ERROR: Couldn't load %s: %s\n", imagefile, SDL_GetError());
        return;
    }
    if (SDL_SetColorKey(tileset, SDL_SRCCOLORKEY | SDL_RLEACCEL,
                        SDL_MapRGB(tileset->format, 255, 0, 255)) < 0) {
        printf("\n ERROR: Couldn't set ColorKey + RLE: %s\n", SDL_GetError());
        return;
    }
    SDL_Surface* converted = SDL_DisplayFormat(tileset);
    if (!converted) {
        printf("\n ERROR: couldn't convert to display format: %s\n", SDL_GetError());
        return;
    }
    SDL_FreeSurface(tileset);
    tileset = converted;
    printf("done\n");
}

void CMap::clearmap() {
    for (int i = 0; i < MAP_COLUMNS * MAP_ROWS; i++)
        tiles[i] = TILE_EMPTY;
    dstrect.w = TILE_SIZE;
    dstrect.h = TILE_SIZE;
}

void CMap::loadmap(const char* path) {
    printf("loading map %s ... ", path);
    clearmap();
    char why[DATAFILE_WHYSIZE];
    FILE* file = opendatafile(path, why, sizeof why);
    if (!file) {
        printf("\n ERROR: couldn't open map\n");
        reportcause(path, why);
        return;
    }
    // The file runs row by row, tiles column by column. A value with no tile and no
    // type (outside 0..96) becomes an empty cell, so nothing indexes past the tables.
    for (int row = 0; row < MAP_ROWS; row++) {
        for (int column = 0; column < MAP_COLUMNS; column++) {
            int32_t value;
            if (!readint32(file, value)) continue;
            tiles[column * MAP_ROWS + row] =
                (value >= 0 && value <= TILE_EMPTY) ? value : TILE_EMPTY;
        }
    }
    fclose(file);
    printf("done\n");
}

void CMap::drawmap(SDL_Surface* target) {
    if (!tileset || !target) return; // without an image there is nothing to draw
    for (int column = 0; column < MAP_COLUMNS; column++) {
        for (int row = 0; row < MAP_ROWS; row++) {
            const int32_t t = tiles[column * MAP_ROWS + row];
            if (t < 0 || t >= TILE_COUNT) continue; // empty cell
            srcrect.x = static_cast<Sint16>(t % 12 * TILE_SIZE);
            srcrect.y = static_cast<Sint16>(t / 12 * TILE_SIZE);
            srcrect.w = TILE_SIZE;
            srcrect.h = TILE_SIZE;
            dstrect.x = static_cast<Sint16>(column * TILE_SIZE);
            dstrect.y = static_cast<Sint16>(row * TILE_SIZE);
            dstrect.w = TILE_SIZE;
            dstrect.h = TILE_SIZE;
            SDL_BlitSurface(tileset, &srcrect, target, &dstrect);
        }
    }
}

void CMap::predraw(CSprite& background, CSprite& target) {
    printf("predrawing map... ");
    if (background.surface && target.surface) {
        SDL_Rect whole = {0, 0, MAP_COLUMNS * TILE_SIZE, MAP_ROWS * TILE_SIZE}; // the screen
        SDL_BlitSurface(background.surface, nullptr, target.surface, &whole);
    }
    drawmap(target.surface);
    printf("done!\n");
}
