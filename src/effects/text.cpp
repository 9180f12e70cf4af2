#include "effects/text.h"

#include "core/bounce.h"
#include "core/physics.h"
#include "core/statehash.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"

#include <cstdio>
#include <new>

#define TEXT_MAXVELY 20.0f // pixels per frame, up or down

CEyecandyText::CEyecandyText(CFont* font, int x, int y, const char* text, float vely)
    : font(font), y(static_cast<float>(y)), vely(vely) {
    snprintf(this->text, sizeof this->text, "%s", text ? text : "");
    // Centred on x; the halving truncates toward zero.
    const int width = font ? font->width(this->text) : 0;
    this->x = static_cast<float>(x - width / 2);
}

// The font skips the whole text while its top row is negative.
void CEyecandyText::draw() {
    if (font) font->draw(static_cast<int>(x), static_cast<int>(y) + yoffset, text);
}

void CEyecandyText::update() {
    y += vely;
    vely += GRAVITY;
    if (vely >= TEXT_MAXVELY)
        vely = TEXT_MAXVELY;
    else if (vely <= -TEXT_MAXVELY)
        vely = -TEXT_MAXVELY;
    if (y > SCREEN_HEIGHT) eyecandy.remove(index); // destroys this text
}

void CEyecandyText::hashstate(CStateHash& hash) const {
    hash.add(static_cast<uint32_t>(EFFECTKIND_TEXT));
    CEyecandy::hashstate(hash);
    hashfont(hash, font);
    hash.add(x);
    hash.add(y);
    hash.add(vely);
    hash.addtext(text);
}

static_assert(sizeof(CEyecandyText) <= sizeof(CEffectSlot), "fits an effect slot");

CEyecandy* CEyecandyText::cloneinto(CEffectSlot* slot) const {
    return ::new (slot) CEyecandyText(*this);
}
