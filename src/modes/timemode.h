#pragma once
#include "modes/mode.h"

// Kills score until the time runs out; the result list ranks the players.
class CModeTime : public CMode {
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
    // The clock's text, formatted into buffer (MODE_TEXTSIZE bytes); draw shows it.
    const char* clocktext(char* buffer) const;

    int32_t limit = 30;     // seconds
    int32_t timeleft = 0;   // whole seconds left, -1 once the time is up
    int32_t framesleft = 0; // frames left in the current second
};
