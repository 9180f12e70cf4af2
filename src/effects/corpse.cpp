#include "effects/corpse.h"

#include "core/bounce.h"
#include "core/statehash.h"
#include "gfx/resources.h"
#include "gfx/sprite.h"
#include "gfx/video.h"
#include "level/map.h"

#include "core/physics.h"
#include <new>

#define CORPSE_MAXVELY 20.0f // pixels per frame: the fastest fall
#define CORPSE_LIETIME 200   // frames a landed corpse stays
#define CORPSE_HEIGHT 32     // pixels; y is the image's bottom row

// y is the bottom row, so the image starts 31 rows above it.
static void drawbody(CSprite* sprite, float x, float y) {
    sprite->draw(static_cast<int>(x), static_cast<int>(y) + yoffset - (CORPSE_HEIGHT - 1));
}

CEyecandyCorpse::CEyecandyCorpse(CSprite* sprite, float x, float y)
    : sprite(sprite), x(x), y(y), vely(1.0f), timer(CORPSE_LIETIME) {}

void CEyecandyCorpse::draw() {
    drawbody(sprite, x, y);
}

void CEyecandyCorpse::update() {
    if (vely == 0.0f) { // lying
        if (timer > 0)
            timer--;
        else
            eyecandy.remove(index); // destroys this corpse
        return;
    }

    const float ny = y + vely;
    const int row = static_cast<int>(ny * PER_TILE);
    const int left = static_cast<int>(x * PER_TILE);
    const int right = static_cast<int>((x + 31) * PER_TILE); // the 32-pixel image's last column
    const int32_t tl = map.tiletype(left, row);
    const int32_t tr = map.tiletype(right, row);

    // A platform carries the corpse only when it comes from above the tile row; the
    // test looks one step further back than the position before this step.
    const bool onplatform =
        (tl == TILE_PLATFORM || tr == TILE_PLATFORM) && row > (y - vely) * PER_TILE;
    if (onplatform || tl == TILE_BLOCKING || tr == TILE_BLOCKING) {
        vely = 0.0f;
        y = static_cast<float>(row * TILE_SIZE - 1); // just above the tile row hit
        return;
    }

    y = ny;
    vely += GRAVITY;
    if (vely >= CORPSE_MAXVELY) vely = CORPSE_MAXVELY;
    // Fell through a gap in the bottom row: once wholly below the screen it never lands.
    if (y - (CORPSE_HEIGHT - 1) > SCREEN_HEIGHT) eyecandy.remove(index);
}

CEyecandyFlyingCorpse::CEyecandyFlyingCorpse(CSprite* sprite, int x, int y, float vely)
    : sprite(sprite), x(static_cast<float>(x)), y(static_cast<float>(y)), vely(vely) {}

void CEyecandyFlyingCorpse::draw() {
    drawbody(sprite, x, y);
}

// Meets no tiles; gone once its bottom row is below the screen.
void CEyecandyFlyingCorpse::update() {
    y += vely;
    vely += GRAVITY;
    if (vely >= CORPSE_MAXVELY) vely = CORPSE_MAXVELY;
    if (y > SCREEN_HEIGHT) eyecandy.remove(index);
}

void CEyecandyCorpse::hashstate(CStateHash& hash) const {
    hash.add(static_cast<uint32_t>(EFFECTKIND_CORPSE));
    CEyecandy::hashstate(hash);
    hashsprite(hash, sprite);
    hash.add(x);
    hash.add(y);
    hash.add(vely);
    hash.add(timer);
}

void CEyecandyFlyingCorpse::hashstate(CStateHash& hash) const {
    hash.add(static_cast<uint32_t>(EFFECTKIND_FLYINGCORPSE));
    CEyecandy::hashstate(hash);
    hashsprite(hash, sprite);
    hash.add(x);
    hash.add(y);
    hash.add(vely);
}

static_assert(sizeof(CEyecandyCorpse) <= sizeof(CEffectSlot), "fits an effect slot");

CEyecandy* CEyecandyCorpse::cloneinto(CEffectSlot* slot) const {
    return ::new (slot) CEyecandyCorpse(*this);
}

static_assert(sizeof(CEyecandyFlyingCorpse) <= sizeof(CEffectSlot), "fits an effect slot");

CEyecandy* CEyecandyFlyingCorpse::cloneinto(CEffectSlot* slot) const {
    return ::new (slot) CEyecandyFlyingCorpse(*this);
}
