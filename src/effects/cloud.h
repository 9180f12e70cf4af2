#pragma once
#include "effects/eyecandy.h"

class CSprite;

// A cloud drifting sideways, wrapping around the left and right screen edges.
class CEyecandyCloud : public CEyecandy {
  public:
    CEyecandyCloud(CSprite* sprite, float x, float y, float velx);
    void draw() override;
    void update() override;
    void hashstate(CStateHash& hash) const override;
    CEyecandy* cloneinto(CEffectSlot* slot) const override;

    CSprite* sprite;
    float x;
    float y;
    float velx; // pixels per frame
    int32_t w;  // image width, pixels
};
