#pragma once
#include "effects/eyecandy.h"

class CFont;

// A text tossed upward that falls back and off the bottom of the screen.
class CEyecandyText : public CEyecandy {
  public:
    // x is the column the text is centred on.
    CEyecandyText(CFont* font, int x, int y, const char* text, float vely);
    CEyecandyText(const CEyecandyText& other); // copies the text too
    CEyecandyText& operator=(const CEyecandyText&) = delete;
    ~CEyecandyText() override;
    void draw() override;
    void update() override;
    void hashstate(CStateHash& hash) const override;
    CEyecandy* clone() const override;

    CFont* font;
    float x; // pen column of the text's left edge
    float y; // top row
    float vely;
    char* text; // owned copy
};
