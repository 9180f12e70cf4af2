#include "effects/cloud.h"

#include "core/bounce.h"
#include "core/statehash.h"
#include "gfx/resources.h"
#include "gfx/sprite.h"
#include "gfx/video.h"

#include <new>

CEyecandyCloud::CEyecandyCloud(CSprite* sprite, float x, float y, float velx)
    : sprite(sprite), x(x), y(y), velx(velx),
      w(sprite && sprite->surface ? sprite->surface->w : 0) {}

// A cloud sticking out over one edge is drawn a second time, shifted by the screen width.
void CEyecandyCloud::draw() {
    const int top = static_cast<int>(y) + yoffset;
    sprite->draw(static_cast<int>(x), top);
    const float s = w + x; // right edge
    if (s > SCREEN_WIDTH)
        sprite->draw(static_cast<int>(s) % SCREEN_WIDTH - w, top);
    else if (x < 0)
        sprite->draw(static_cast<int>(s) % SCREEN_WIDTH - w + SCREEN_WIDTH, top);
}

// While straddling an edge x flips between its two equivalent positions every frame;
// draw shows the same picture either way.
void CEyecandyCloud::update() {
    x += velx;
    const float s = w + x;
    if (s > SCREEN_WIDTH)
        x = static_cast<float>(static_cast<int>(s) % SCREEN_WIDTH - w);
    else if (x < 0)
        x = static_cast<float>(static_cast<int>(s) % SCREEN_WIDTH - w + SCREEN_WIDTH);
}

void CEyecandyCloud::hashstate(CStateHash& hash) const {
    hash.add(static_cast<uint32_t>(EFFECTKIND_CLOUD));
    CEyecandy::hashstate(hash);
    hashsprite(hash, sprite);
    hash.add(x);
    hash.add(y);
    hash.add(velx);
    hash.add(w);
}

static_assert(sizeof(CEyecandyCloud) <= sizeof(CEffectSlot), "fits an effect slot");

CEyecandy* CEyecandyCloud::cloneinto(CEffectSlot* slot) const {
    return ::new (slot) CEyecandyCloud(*this);
}
