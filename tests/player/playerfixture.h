#pragma once
// Small levels and key helpers for the player tests, on top of the match fixture's empty
// level, private key array and counted sounds.

#include "core/settings.h"
#include "gfx/resources.h"
#include "level/map.h"
#include "match/match.h"
#include "player/player.h"
#include "support/matchfixture.h"

#include <algorithm>

// Tile indices of the fixture levels; SetUp gives them their types.
enum { FIXTURE_WALL = 1, FIXTURE_PLATFORM = 2 };

class CPlayerFixture : public CMatchFixture {
  protected:
    void SetUp() override {
        CMatchFixture::SetUp();
        map.tiletypes[FIXTURE_WALL] = TILE_BLOCKING;
        map.tiletypes[FIXTURE_PLATFORM] = TILE_PLATFORM;
    }

    static void setcell(int c, int r, int tile) { map.tiles[c * MAP_ROWS + r] = tile; }
    static void fillrow(int r, int tile) {
        for (int c = 0; c < MAP_COLUMNS; c++)
            setcell(c, r, tile);
    }
    static void fillcolumn(int c, int tile) {
        for (int r = 0; r < MAP_ROWS; r++)
            setcell(c, r, tile);
    }
    static void fillall(int tile) { std::fill(std::begin(map.tiles), std::end(map.tiles), tile); }

    // The top edge of a player standing on tile row r, pixels.
    static float standingy(int r) { return static_cast<float>(r * TILE_SIZE - PLAYER_HEIGHT); }

    // A player of the next slot standing on tile row r: it lands there again every frame.
    CPlayer* addstanding(float x, int r) {
        CPlayer* p = addplayer(x, standingy(r));
        p->vely = 1.0f;
        return p;
    }

    // Jumps started so far, counted by their sound.
    int jumps() const {
        return static_cast<int>(std::count(played.begin(), played.end(), sfx_jump));
    }
};
