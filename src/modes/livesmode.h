#pragma once
#include "modes/mode.h"

// Every player starts with a stock of lives; the last one left wins.
class CModeLives : public CMode {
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
    // The lives left: the score records count them in this mode.
    const char* figuretitle() const override { return "lives"; }
    void countfigures(int32_t* figures) const override;

    CPlayer* winner = nullptr;
    int32_t limit = 10; // lives each player starts with
};
