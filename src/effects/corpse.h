#pragma once
#include "effects/eyecandy.h"

class CSprite;

// A killed player's body: drops until it lands on a tile, lies 200 frames, then goes.
class CEyecandyCorpse : public CEyecandy {
  public:
    CEyecandyCorpse(CSprite* sprite, float x, float y);
    void draw() override;
    void update() override;
    void hashstate(CStateHash& hash) const override;
    CEyecandy* cloneinto(CEffectSlot* slot) const override;

    CSprite* sprite;
    float x;
    float y;       // bottom row of the image
    float vely;    // exactly 0 while lying
    int32_t timer; // frames left to lie
};

// A player leaving the match: flung upward, then falling through everything.
class CEyecandyFlyingCorpse : public CEyecandy {
  public:
    CEyecandyFlyingCorpse(CSprite* sprite, int x, int y, float vely);
    void draw() override;
    void update() override;
    void hashstate(CStateHash& hash) const override;
    CEyecandy* cloneinto(CEffectSlot* slot) const override;

    CSprite* sprite;
    float x;
    float y; // bottom row of the image
    float vely;
};
