#pragma once
#include "modes/mode.h"

// Whoever kills the chicken becomes it; the chicken scores by the frame but runs slower.
class CModeChicken : public CMode {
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
    // How long each player was the chicken, counted in frames.
    const char* figuretitle() const override { return "chicken"; }
    void countfigures(int32_t* figures) const override;
    const char* figuretext(int32_t figure, int32_t framems, char* buffer) const override;

    CPlayer* winner = nullptr;
    CPlayer* chicken = nullptr;
    int32_t limit = 4000; // points the chicken needs to win
};
