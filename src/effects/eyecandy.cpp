#include "effects/eyecandy.h"

#include "core/statehash.h"

#include <cstdio>
#include <new>

CEyecandyList eyecandy; // every live effect of the match; emptied when a match ends

// Every effect kind overrides both; these lines show a kind that forgot to.
void CEyecandy::draw() {
    printf("CEyecandy::draw() - NO!\n");
}
void CEyecandy::update() {
    printf("CEyecandy::update() - NO!\n");
}

CEyecandyList::CEyecandyList() : count(0) {
    for (int i = 0; i < EYECANDY_MAX; i++)
        list[i] = nullptr;
}

CEyecandyList::~CEyecandyList() {
    clear();
}

void CEyecandyList::add(CEyecandy* effect) {
    if (!effect) return;
    if (count >= EYECANDY_MAX) {
        delete effect; // full: the new effect is dropped, the live ones stay
        return;
    }
    list[count] = effect;
    effect->index = count;
    count++;
}

void CEyecandyList::remove(int32_t index) {
    if (index < 0 || index >= count) return; // no live effect there
    delete list[index];
    count--;
    // The last live effect fills the gap; nothing else moves.
    if (index != count) {
        list[index] = list[count];
        list[index]->index = index;
    }
    list[count] = nullptr;
}

void CEyecandyList::clear() {
    for (int i = 0; i < count; i++) {
        delete list[i];
        list[i] = nullptr;
    }
    count = 0;
}

// count is read afresh each step: an effect that removes itself pulls the last one into
// its slot, and that one waits for the next frame.
void CEyecandyList::updateall() {
    for (int i = 0; i < count; i++)
        list[i]->update();
}

void CEyecandyList::drawall() {
    for (int i = 0; i < count; i++)
        list[i]->draw();
}

void CEyecandy::hashstate(CStateHash& hash) const {
    hash.add(index);
}

CEyecandy* CEyecandy::cloneinto(CEffectSlot* slot) const {
    return ::new (slot) CEyecandy(*this);
}

CEyecandy* CEyecandy::clone() const {
    return cloneinto(static_cast<CEffectSlot*>(operator new(sizeof(CEffectSlot))));
}

// The effect pool and which of its slots are taken; written only by the two operators.
static CEffectSlot effectpool[EFFECT_POOLSLOTS];
static bool effectslottaken[EFFECT_POOLSLOTS];

void* CEyecandy::operator new(size_t size) {
    if (size <= sizeof(CEffectSlot))
        for (int i = 0; i < EFFECT_POOLSLOTS; i++)
            if (!effectslottaken[i]) {
                effectslottaken[i] = true;
                return &effectpool[i];
            }
    return ::operator new(size);
}

void CEyecandy::operator delete(void* effect) {
    CEffectSlot* slot = static_cast<CEffectSlot*>(effect);
    if (slot >= effectpool && slot < effectpool + EFFECT_POOLSLOTS) {
        effectslottaken[slot - effectpool] = false;
        return;
    }
    ::operator delete(effect);
}
