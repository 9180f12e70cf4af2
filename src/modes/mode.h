#pragma once
// A game mode decides what a kill is worth and when a match is decided.

#include <cstdint>

class CPlayer;
class CStateHash;

// A game mode's state in a match snapshot: its players by slot (-1 for none) and its
// numbers, in an order each mode chooses.
struct CModeState {
    int32_t players[2];
    int32_t values[3];
};

#define MODE_TEXTSIZE 64 // bytes of the buffer menutext formats into

class CMode {
  public:
    virtual void init() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;
    // Called by the stomp after it has counted the kill. Returns true exactly when the mode
    // has taken the victim out of the match (removeplayer, removeallplayersbut): the victim
    // is then deleted and the caller must not touch it again. False means the victim is
    // still in the match and the caller respawns it, so a mode that removes the victim and
    // returns false makes the caller use a deleted player. The killer is never removed.
    virtual bool onkill(CPlayer* killer, CPlayer* victim) = 0;
    // The text of the menu's mode line; buffer holds MODE_TEXTSIZE bytes.
    virtual const char* menutext(char* buffer) = 0;
    virtual void cyclelimit() = 0;
    virtual ~CMode() {}
    // The mode's limit, for a demo to store and set; null for a mode without one.
    virtual int32_t* limitfield() { return nullptr; }
    // Adds the mode's state to a match checksum; a mode without state adds nothing.
    virtual void hashstate(CStateHash& /*hash*/) const {}
    // Stores and puts back everything hashstate covers; a mode without state has nothing.
    virtual void savestate(CModeState& /*out*/) const {}
    virtual void loadstate(const CModeState& /*in*/) {}
};

// The next value of a mode's limit: one step up, back to the first step past greatest.
inline int32_t nextlimit(int32_t limit, int32_t step, int32_t greatest) {
    limit += step;
    return limit > greatest ? step : limit;
}

// Frames until the next "winner" text may rise; shared by all modes and matches, never reset.
extern int32_t winnertimer;
