/*
 * Turns a text grid into tile numbers and writes them as a binary level file. For each cell,
 * buildlevel asks tilefor for a tile. tilefor looks up the cell's terrain kind and those of its
 * neighbours through kindat, then adds an edge or variant offset to the kind's base tile. Those
 * offsets must match the order in which maketileset lays out its pieces, and the types table it
 * fills must be ready before buildlevel counts passable cells.
 */
#include "levelgen.h"

#include <cstdio>

// Fewest cells a level must leave passable, so players always find room to appear.
#define LEVEL_MIN_FREE 100

// Accepts positions outside the grid, so callers can ask for neighbours without bounds checks.
// With 20 columns, col -1 becomes (-1 + 20) % 20 = 19; the added MAP_COLUMNS is needed because %
// keeps the minus sign.
static std::string kindat(const CSources& src, const CGrid& grid, int col, int row) {
    if (row < 0) return "empty";                           // open sky above the top row
    if (row >= MAP_ROWS) row = MAP_ROWS - 1;               // ground runs on below the bottom row
    col = (col % MAP_COLUMNS + MAP_COLUMNS) % MAP_COLUMNS; // rows wrap at the sides
    auto it = src.legend.find(grid[row][col]);
    return it == src.legend.end() ? "empty" : it->second;
}

static bool solid(const std::string& k) {
    return k == "earth" || k == "rock" || k == "block" || k == "brick" || k == "crate";
}

// Different solid kinds join each other, so earth beside rock gets no rim between them.
static int joinbits(const CSources& src, const CGrid& g, int c, int r) {
    int j = 0;
    if (solid(kindat(src, g, c, r - 1))) j |= JOIN_UP;
    if (solid(kindat(src, g, c + 1, r))) j |= JOIN_RIGHT;
    if (solid(kindat(src, g, c, r + 1))) j |= JOIN_DOWN;
    if (solid(kindat(src, g, c - 1, r))) j |= JOIN_LEFT;
    return j;
}

// Unlike joinbits this wants the very same kind, so a plank beside a bridge still gets its end
// piece.
static int rowbits(const CSources& src, const CGrid& g, int c, int r, const std::string& kind) {
    return (kindat(src, g, c + 1, r) == kind ? ROW_RIGHT : 0) |
           (kindat(src, g, c - 1, r) == kind ? ROW_LEFT : 0);
}

static int tilefor(const CSources& src, const CGrid& g, int c, int r) {
    std::string k = kindat(src, g, c, r);
    uint32_t h = cellhash(c, r, 99);
    if (k == "earth" || k == "rock") {
        int base = k == "earth" ? TILE_EARTH : TILE_ROCK;
        int j = joinbits(src, g, c, r);
        // Fully enclosed cells vary: h % 3 of 0 falls through to base + 15, while 1 and 2 pick the
        // two fill tiles.
        if (j == 15 && h % 3)
            return (k == "earth" ? TILE_EARTHFILL : TILE_ROCKFILL) + (int)(h % 3) - 1;
        return base + j;
    }
    if (k == "block") return TILE_BLOCK + (int)(h % 4 == 0);
    // Only the topmost brick of a stack takes the first brick tile, which has a stone cap.
    if (k == "brick")
        return kindat(src, g, c, r - 1) == "brick" ? TILE_BRICK + 1 + (int)(h % 2) : TILE_BRICK;
    if (k == "crate") return TILE_CRATE;
    if (k == "plank") return TILE_PLANK + rowbits(src, g, c, r, k);
    if (k == "bridge") return TILE_BRIDGE + rowbits(src, g, c, r, k);
    if (k == "ledge") return TILE_LEDGE + rowbits(src, g, c, r, k);
    if (k == "bush") return TILE_BUSH + rowbits(src, g, c, r, k);
    if (k == "fence") return TILE_FENCE + rowbits(src, g, c, r, k);
    if (k == "flower") return TILE_FLOWER + (int)(h % 3);
    if (k == "tuft") return TILE_TUFT + (int)(h % 2);
    if (k == "mushroom") return TILE_MUSHROOM;
    if (k == "pebble") return TILE_PEBBLE;
    if (k == "signright") return TILE_SIGNRIGHT;
    if (k == "signleft") return TILE_SIGNLEFT;
    // The row test matters because kindat repeats the bottom row below the grid; without it a vine
    // there would never get its end piece.
    if (k == "vine")
        return kindat(src, g, c, r + 1) == "vine" && r + 1 < MAP_ROWS ? TILE_VINE : TILE_VINE + 1;
    return TILE_EMPTY;
}

bool buildlevel(const CSources& src, const std::string& name, const CGrid& grid,
                const int types[TILE_COUNT], std::vector<int>& cells) {
    // The size checks must come before tilefor, since kindat indexes the grid without checking its
    // shape.
    if (grid.size() != MAP_ROWS) {
        sourceerror("level " + name + ": needs 15 rows, has " + std::to_string(grid.size()));
        return false;
    }
    for (int r = 0; r < MAP_ROWS; r++) {
        if (grid[r].size() != MAP_COLUMNS) {
            sourceerror("level " + name + ": row " + std::to_string(r + 1) +
                        " is not 20 characters");
            return false;
        }
        // kindat would silently read an unknown character as empty, so it is caught here.
        for (char ch : grid[r])
            if (!src.legend.count(ch)) {
                sourceerror("level " + name + ": character '" + ch + "' is not in the legend");
                return false;
            }
    }
    cells.clear();
    int free = 0;
    for (int r = 0; r < MAP_ROWS; r++)
        for (int c = 0; c < MAP_COLUMNS; c++) {
            int t = tilefor(src, grid, c, r);
            cells.push_back(t);
            // Platform tiles do not count as free. When too few cells are free, cells is already
            // filled although the result is false.
            if (t == TILE_EMPTY || types[t] == TILE_PASSABLE) free++;
        }
    if (free < LEVEL_MIN_FREE) {
        sourceerror("level " + name + ": only " + std::to_string(free) + " passable cells");
        return false;
    }
    return true;
}

bool writelevel(const std::string& path, const std::vector<int>& cells) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (int v : cells) {
        // Splitting by shifts fixes the byte order on every machine: 300 is written as 2C 01 00
        // 00.
        unsigned char b[4] = {(unsigned char)(v & 0xff), (unsigned char)((v >> 8) & 0xff),
                              (unsigned char)((v >> 16) & 0xff),
                              (unsigned char)(((unsigned)v >> 24) & 0xff)};
        ok = fwrite(b, 1, 4, f) == 4 && ok;
    }
    // Closing flushes buffered data, so a full disk may show up only here; fclose stands first so
    // it runs even after a failed write.
    return fclose(f) == 0 && ok;
}
