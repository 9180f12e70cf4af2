// Motion and tile collision of one player per frame, and placing players at free spots.

#include "effects/corpse.h"
#include "effects/eyecandy.h"
#include "gfx/resources.h"
#include "level/map.h"
#include "player/player.h"

#include <cmath>
#include <cstdlib>

// Pixels per frame per frame added to vely while airborne.
static const float MOTION_GRAVITY = 0.4f;
// Greatest falling speed, pixels per frame: one tile, so the feet never skip a tile row.
static const float MOTION_MAXFALL = 32.0f;
// vely while standing: pushes the feet back into the floor row every frame to stay on it.
static const float MOTION_STANDVELY = 1.0f;
// The hop of a player that reappears, pixels per frame upward.
static const float MOTION_RESPAWNVELY = -4.5f;
// Largest x with the whole box on the screen (639 - 29), pixels.
static const float MOTION_RIGHTMOST = 610.0f;
// Every motion step leaves x below this, pixels: 611 is past the right wrap threshold.
static const float MOTION_WRAPLIMIT = 611.0f;
// Pixels from the box's left edge to its right one, and from its top to its bottom.
static const int MOTION_RIGHT = PLAYER_WIDTH - 1;
static const int MOTION_BOTTOM = PLAYER_HEIGHT - 1;
// Random places tried before giving up on a level without room.
static const int MOTION_SPAWNTRIES = 32;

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
    return static_cast<int>(v * 0.03125f);
}

static bool blocking(int c, int r) {
    return map.tiletype(c, r) == TILE_BLOCKING;
}
static bool platform(int c, int r) {
    return map.tiletype(c, r) == TILE_PLATFORM;
}

// The tile column of a left edge; left of the screen it is the column it wraps into.
static int leftcolumn(float x) {
    return x < 0.0f ? div32(trunc32(x) + 640) : div32(trunc32(x));
}

void CPlayer::collidemap() {
    const float ny = y + vely;

    if (ny < 0.0f) {
        // Above the screen: no tiles, no wrap, only kept inside the screen's width.
        y = ny;
        x = x + velx;
        vely += MOTION_GRAVITY;
        if (vely > MOTION_MAXFALL) vely = MOTION_MAXFALL;
        const int X = trunc32(x);
        if (X + MOTION_RIGHT > 639)
            x = MOTION_RIGHTMOST;
        else if (X < 0)
            x = 0.0f;
        return;
    }

    if (ny + MOTION_BOTTOM > 480.0f) {
        // Fallen out at the bottom: back in at the top, still falling.
        y = 0.0f;
        oldy = 0;
        if (x + MOTION_RIGHT > 639.0f)
            x = MOTION_RIGHTMOST;
        else if (x < 0.0f)
            x = 0.0f;
        return;
    }

    // The sideways test uses the rows of the frame's start.
    const int rowtop = cell(y);
    const int rowbottom = cell(y + MOTION_BOTTOM);

    x = x + velx;
    if (x < -29.0f) {
        x = x + 640.0f;
        // Just below -29 the sum can round up to 611, off the screen's last column.
        if (x >= MOTION_WRAPLIMIT) x = std::nextafter(MOTION_WRAPLIMIT, 0.0f);
    } else if (trunc32(x) + MOTION_RIGHT > 639) {
        x = static_cast<float>(trunc32(x) - 639); // 611 continues at -28
    }

    if (velx > 0.0f) {
        const int c = div32(trunc32(x + MOTION_RIGHT));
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
    if (x == -30.0f) {
        x = MOTION_RIGHTMOST;
        cl = MAP_COLUMNS - 1;
    } else if (x == 640.0f) {
        x = 0.0f;
        cl = 0;
    } else {
        cl = leftcolumn(x);
    }
    const int cr = div32(trunc32(x + MOTION_RIGHT));

    if (vely < 0.0f) {
        const int r = cell(ny);
        if (blocking(cl, r) || blocking(cr, r)) {
            // The head bumps; 33 leaves the box one pixel clear of the tile.
            y = static_cast<float>(r * TILE_SIZE + 33);
            vely = 0.0f;
        } else {
            y = ny;
            vely += MOTION_GRAVITY;
        }
        inair = true;
        return;
    }

    const int r = cell(ny + MOTION_BOTTOM);
    // A platform carries only feet that come down into its row from above.
    const bool land = ((platform(cl, r) || platform(cr, r)) && div32(oldy + MOTION_BOTTOM) < r) ||
                      blocking(cl, r) || blocking(cr, r);
    if (land) {
        y = static_cast<float>(r * TILE_SIZE - PLAYER_HEIGHT);
        vely = MOTION_STANDVELY;
        inair = false;
        airstreak = 0;
    } else {
        y = ny;
        vely += MOTION_GRAVITY;
        if (vely >= MOTION_MAXFALL) vely = MOTION_MAXFALL;
        inair = true;
    }
}

void CPlayer::findspawn() {
    for (int i = 0; i < MOTION_SPAWNTRIES; i++) {
        x = static_cast<float>(rand() % 640);
        y = static_cast<float>(rand() % 416);
        const int c0 = cell(x), c1 = cell(x + MOTION_RIGHT);
        const int r0 = cell(y), r1 = cell(y + MOTION_BOTTOM);
        // Platforms count as taken: nobody appears stuck inside one.
        if (map.tiletype(c0, r0) == TILE_PASSABLE && map.tiletype(c1, r0) == TILE_PASSABLE &&
            map.tiletype(c0, r1) == TILE_PASSABLE && map.tiletype(c1, r1) == TILE_PASSABLE)
            return;
    }
    x = 320.0f;
    y = 240.0f;
}

void CPlayer::respawn() {
    eyecandy.add(new CEyecandyCorpse(sprites[POSE_DEAD], x, y + MOTION_BOTTOM));
    findspawn();
    velx = 0.0f;
    vely = MOTION_RESPAWNVELY;
    oldy = trunc32(y); // stomps later in this frame see the new place
    streak = 0;
    airstreak = 0;
    inair = true;
    jumplatch = true;
}
