// Motion and tile collision of one player per frame, and placing players at free spots.

#include "core/physics.h"
#include "core/rng.h"
#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "gfx/resources.h"
#include "level/map.h"
#include "player/player.h"

#include <cmath>
#include <cstdlib>

// Greatest falling speed, pixels per frame: one tile, so the feet never skip a tile row.
static const float MOTION_MAXFALL = 32.0f;
// vely while standing: pushes the feet back into the floor row every frame to stay on it.
static const float MOTION_STANDVELY = 1.0f;
// The hop of a player that reappears, pixels per frame upward.
static const float MOTION_RESPAWNVELY = -4.5f;
// Random places tried before giving up on a level without room.
static const int MOTION_SPAWNTRIES = 32;
// A random place's top edge lies in tile rows 0 to 12, so its bottom is at most at pixel 440.
static const int MOTION_SPAWNBAND = 13 * TILE_SIZE;
// The last pixel column of the screen.
static const int MOTION_LASTCOLUMN = SCREEN_WIDTH - 1;
// A head bumping into a tile row stops this far below the row's top: one pixel clear of it.
static const int MOTION_BUMPGAP = TILE_SIZE + 1;

// Float to integer toward zero, as every position test of the game does.
static int trunc32(float v) {
    return static_cast<int>(v);
}
// A pixel count to its tile column or row; truncates toward zero (at the left edge too).
static int div32(int v) {
    return v / TILE_SIZE;
}
// A float pixel value to its tile column or row: trunc(v / 32).
static int cell(float v) {
    return static_cast<int>(v * PER_TILE);
}

static bool blocking(int c, int r) {
    return map.tiletype(c, r) == TILE_BLOCKING;
}
static bool platform(int c, int r) {
    return map.tiletype(c, r) == TILE_PLATFORM;
}

// The tile column of a left edge; left of the screen it is the column it wraps into.
static int leftcolumn(float x) {
    return x < 0.0f ? div32(trunc32(x) + SCREEN_WIDTH) : div32(trunc32(x));
}

void CPlayer::collidemap() {
    const float ny = y + vely;

    if (ny < 0.0f) {
        // Above the screen: no tiles, no wrap, only kept inside the screen's width.
        y = ny;
        x = x + velx;
        vely += GRAVITY;
        if (vely > MOTION_MAXFALL) vely = MOTION_MAXFALL;
        const int X = trunc32(x);
        if (X + PLAYER_RIGHT > MOTION_LASTCOLUMN)
            x = PLAYER_RIGHTMOST;
        else if (X < 0)
            x = 0.0f;
        return;
    }

    if (ny + PLAYER_BOTTOM > SCREEN_HEIGHT) {
        // Fallen out at the bottom: back in at the top, still falling.
        y = 0.0f;
        oldy = 0;
        if (x + PLAYER_RIGHT > MOTION_LASTCOLUMN)
            x = PLAYER_RIGHTMOST;
        else if (x < 0.0f)
            x = 0.0f;
        return;
    }

    // The sideways test uses the rows of the frame's start.
    const int rowtop = cell(y);
    const int rowbottom = cell(y + PLAYER_BOTTOM);

    x = x + velx;
    if (x < PLAYER_LEFTMOST) {
        x = x + SCREEN_WIDTH;
        // Just below -29 the sum can round up to 611, off the screen's last column.
        const float wraplimit = PLAYER_WRAPLIMIT;
        if (x >= wraplimit) x = std::nextafter(wraplimit, 0.0f);
    } else if (trunc32(x) + PLAYER_RIGHT > MOTION_LASTCOLUMN) {
        x = static_cast<float>(trunc32(x) - MOTION_LASTCOLUMN); // 611 continues at -28
    }

    if (velx > 0.0f) {
        const int c = div32(trunc32(x + PLAYER_RIGHT));
        if (blocking(c, rowtop) || blocking(c, rowbottom)) {
            x = static_cast<float>(c * TILE_SIZE - PLAYER_WIDTH);
            velx = 0.0f;
        }
    } else if (velx < 0.0f) {
        const int c = leftcolumn(x);
        if (blocking(c, rowtop) || blocking(c, rowbottom)) {
            x = static_cast<float>((c + 1) * TILE_SIZE);
            velx = 0.0f;
        }
    }

    // A stop against a wall at the seam lands exactly on -30 or 640: move it on screen.
    int cl;
    if (x == -PLAYER_WIDTH) {
        x = PLAYER_RIGHTMOST;
        cl = MAP_COLUMNS - 1;
    } else if (x == SCREEN_WIDTH) {
        x = 0.0f;
        cl = 0;
    } else {
        cl = leftcolumn(x);
    }
    const int cr = div32(trunc32(x + PLAYER_RIGHT));

    if (vely < 0.0f) {
        const int r = cell(ny);
        if (blocking(cl, r) || blocking(cr, r)) {
            y = static_cast<float>(r * TILE_SIZE + MOTION_BUMPGAP);
            vely = 0.0f;
        } else {
            y = ny;
            vely += GRAVITY;
        }
        inair = true;
        return;
    }

    const int r = cell(ny + PLAYER_BOTTOM);
    // A platform carries only feet that come down into its row from above.
    const bool land = ((platform(cl, r) || platform(cr, r)) && div32(oldy + PLAYER_BOTTOM) < r) ||
                      blocking(cl, r) || blocking(cr, r);
    if (land) {
        y = static_cast<float>(r * TILE_SIZE - PLAYER_HEIGHT);
        vely = MOTION_STANDVELY;
        inair = false;
        airstreak = 0;
    } else {
        y = ny;
        vely += GRAVITY;
        if (vely >= MOTION_MAXFALL) vely = MOTION_MAXFALL;
        inair = true;
    }
}

void CPlayer::findspawn() {
    for (int i = 0; i < MOTION_SPAWNTRIES; i++) {
        x = static_cast<float>(randomnumber() % SCREEN_WIDTH);
        y = static_cast<float>(randomnumber() % MOTION_SPAWNBAND);
        const int c0 = cell(x), c1 = cell(x + PLAYER_RIGHT);
        const int r0 = cell(y), r1 = cell(y + PLAYER_BOTTOM);
        // Platforms count as taken: nobody appears stuck inside one.
        if (map.tiletype(c0, r0) == TILE_PASSABLE && map.tiletype(c1, r0) == TILE_PASSABLE &&
            map.tiletype(c0, r1) == TILE_PASSABLE && map.tiletype(c1, r1) == TILE_PASSABLE)
            return;
    }
    // No room found: the middle of the screen.
    x = SCREEN_WIDTH / 2;
    y = SCREEN_HEIGHT / 2;
}

void CPlayer::respawn() {
    eyecandy.add(new CEyecandyCorpse(sprites[POSE_DEAD], x, y + PLAYER_BOTTOM));
    findspawn();
    velx = 0.0f;
    vely = MOTION_RESPAWNVELY;
    oldy = trunc32(y); // stomps later in this frame see the new place
    streak = 0;
    airstreak = 0;
    inair = true;
    jumplatch = true;
}
