#include "effects/text.h"

#include "gfx/font.h"
#include "gfx/video.h"
#include "match/bounce.h"
#include "match/checksum.h"
#include "match/physics.h"

#include <cstring>

#define TEXT_MAXVELY 20.0f // pixels per frame, up or down

CEyecandyText::CEyecandyText(CFont* font, int x, int y, const char* text, float vely)
    : font(font), y(static_cast<float>(y)), vely(vely) {
    if (!text) text = "";
    const size_t len = strlen(text);
    this->text = new char[len + 1];
    memcpy(this->text, text, len + 1);
    // Centred on x; the halving truncates toward zero.
    const int width = font ? font->width(this->text) : 0;
    this->x = static_cast<float>(x - width / 2);
}

CEyecandyText::CEyecandyText(const CEyecandyText& other)
    : CEyecandy(other), font(other.font), x(other.x), y(other.y), vely(other.vely) {
    const size_t len = strlen(other.text);
    text = new char[len + 1];
    memcpy(text, other.text, len + 1);
}

CEyecandyText::~CEyecandyText() {
    delete[] text;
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
    hash.addfont(font);
    hash.add(x);
    hash.add(y);
    hash.add(vely);
    hash.addtext(text);
}

CEyecandy* CEyecandyText::clone() const {
    return new CEyecandyText(*this);
}
