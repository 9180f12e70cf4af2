#pragma once
// Short-lived visual objects and the fixed container of 64 that owns them.

#include <cstdint>

class CStateHash;

class CEyecandy {
  public:
    virtual void draw();
    // One frame of the effect. An effect that is done removes itself with
    // eyecandy.remove(index), which deletes it: after that call update returns at once
    // and touches no member.
    virtual void update();
    virtual ~CEyecandy() {}
    // Adds the kind and every field to a match checksum; each kind adds its own.
    virtual void hashstate(CStateHash& hash) const;
    // A copy of the same kind with every field, for a match snapshot; images and fonts
    // are shared (they live as long as the game).
    virtual CEyecandy* clone() const;

    int32_t index = 0; // the container slot holding this effect; written only by the container
};

#define EYECANDY_MAX 64

class CEyecandyList {
  public:
    CEyecandyList();
    ~CEyecandyList();
    CEyecandyList(const CEyecandyList&) = delete;
    CEyecandyList& operator=(const CEyecandyList&) = delete;

    void add(CEyecandy* effect); // takes ownership; a full container destroys the effect
    // Destroys the effect in that slot; the last live effect moves into the gap (its index
    // is rewritten), so a loop over the list reads count afresh and revisits no slot.
    void remove(int32_t index);
    void clear();
    // The match's update pass, in slot order; an effect moved into a freed slot during the
    // pass waits for the next frame.
    void updateall();
    void drawall(); // the match's draw pass

    CEyecandy* list[EYECANDY_MAX];
    int32_t count;
};

extern CEyecandyList eyecandy;
