#pragma once
#include "modes/mode.h"

// The first player to reach the frag limit wins.
class CModeFrag : public CMode {
  public:
    void init() override;
    void update() override;
    void draw() override;
    bool onkill(CPlayer* killer, CPlayer* victim) override;
    const char* menutext(char* buffer) override;
    void cyclelimit() override;
    int32_t* limitfield() override { return &limit; }
    void hashstate(CStateHash& hash) const override;
    void savestate(CModeState& out) const override;
    void loadstate(const CModeState& in) override;
    const char* targettext(char* buffer) const override;

    CPlayer* winner = nullptr;
    int32_t limit = 20; // frags needed to win
};
