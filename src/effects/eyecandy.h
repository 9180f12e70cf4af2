#pragma once
// Short-lived visual objects and the fixed container of 64 that owns them.

#include <cstddef>
#include <cstdint>

class CStateHash;

#define EFFECT_SLOTBYTES 128 // room for the largest effect kind; each kind checks it fits

// Effects live in a pool of fixed slots rather than on the heap, so that making and
// removing them during a match, and copying them into and out of a snapshot, allocate
// nothing. A pool that runs out (only tests hold that many) falls back to the heap.
struct alignas(alignof(std::max_align_t)) CEffectSlot {
    unsigned char bytes[EFFECT_SLOTBYTES];
};

class CEyecandy {
  public:
    static void* operator new(size_t size);
    static void operator delete(void* effect);

    virtual void draw();
    // One frame of the effect. An effect that is done removes itself with
    // eyecandy.remove(index), which deletes it: after that call update returns at once
    // and touches no member.
    virtual void update();
    virtual ~CEyecandy() {}
    // Adds the kind and every field to a match checksum; each kind adds its own.
    virtual void hashstate(CStateHash& hash) const;
    // A copy of the same kind with every field, built in slot (a snapshot's own storage);
    // images and fonts are shared (they live as long as the game). The copy is destroyed
    // by calling its destructor, not delete.
    virtual CEyecandy* cloneinto(CEffectSlot* slot) const;
    // The same copy in a slot of the pool, owned like any effect made with new.
    CEyecandy* clone() const;

    int32_t index = 0; // the container slot holding this effect; written only by the container
};

#define EYECANDY_MAX 64
// Pool slots: every live effect, the one a full container is about to drop, and one more.
#define EFFECT_POOLSLOTS (EYECANDY_MAX + 2)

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
