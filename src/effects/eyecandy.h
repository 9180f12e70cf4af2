#pragma once
// Short-lived visual objects and the fixed container of 64 that owns them.

#include <cstdint>

class CStateHash;

class CEyecandy {
  public:
    virtual void draw();
    virtual void update();
    virtual ~CEyecandy() {}
    // Adds the kind and every field to a match checksum; each kind adds its own.
    virtual void hashstate(CStateHash& hash) const;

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
    void remove(int32_t index);  // destroys the effect in that slot; the last one fills the gap
    void clear();
    void updateall(); // the match's update pass
    void drawall();   // the match's draw pass

    CEyecandy* list[EYECANDY_MAX];
    int32_t count;
};

extern CEyecandyList eyecandy;
