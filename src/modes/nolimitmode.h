#pragma once
#include "modes/mode.h"

// Kills score forever; the match ends only when the players leave it.
class CModeNoLimit : public CMode {
  public:
    void init() override;
    void update() override;
    void draw() override;
    bool onkill(CPlayer* killer, CPlayer* victim) override;
    const char* menutext(char* buffer) override;
    void cyclelimit() override;
};
