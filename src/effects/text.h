#pragma once
#include "effects/eyecandy.h"

class CFont;

// Bytes of a flying text, the terminator included: the longest streak announcement fits.
#define TEXT_SIZE 80

// A text tossed upward that falls back and off the bottom of the screen.
class CEyecandyText : public CEyecandy {
  public:
    // x is the column the text is centred on.
    CEyecandyText(CFont* font, int x, int y, const char* text, float vely);
    void draw() override;
    void update() override;
    void hashstate(CStateHash& hash) const override;
    CEyecandy* cloneinto(CEffectSlot* slot) const override;

    CFont* font;
    float x; // pen column of the text's left edge
    float y; // top row
    float vely;
    char text[TEXT_SIZE]; // a copy, cut to fit
};
