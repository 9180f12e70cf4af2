#pragma once
// A game mode decides what a kill is worth and when a match is decided.

#include <cstdint>
#include <cstdio>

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

    // What the match is played to, for the score board's top line with the markers on
    // ("to 20", "2:40 left"), formatted into buffer (MODE_TEXTSIZE bytes); null for none.
    virtual const char* targettext(char* /*buffer*/) const { return nullptr; }
    // The mode's own figure of each player on the results screen: its column title, or
    // null for a mode without one.
    virtual const char* figuretitle() const { return nullptr; }
    // Adds one simulated frame of an undecided match to the figures, indexed by slot.
    virtual void countfigures(int32_t* /*figures*/) const {}
    // A figure as the results screen shows it, formatted into buffer (MODE_TEXTSIZE bytes);
    // framems is the length of the match's frame in milliseconds, for a figure of frames.
    virtual const char* figuretext(int32_t figure, int32_t /*framems*/, char* buffer) const {
        snprintf(buffer, MODE_TEXTSIZE, "%d", static_cast<int>(figure));
        return buffer;
    }
};

// The next value of a mode's limit: one step up, back to the first step past greatest.
inline int32_t nextlimit(int32_t limit, int32_t step, int32_t greatest) {
    limit += step;
    return limit > greatest ? step : limit;
}

// Frames until the next "winner" text may rise; shared by all modes and matches, never reset.
extern int32_t winnertimer;
