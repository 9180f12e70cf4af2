#include "match/controls.h"

#include "core/keybindings.h"
#include "core/settings.h"
#include "player/gamepad.h"
#include "player/player.h"

void (*controlrecorder)(CFrameControls) = nullptr; // set while a demo is recorded
uint32_t gatheredrecords = 0;                      // counted by countcontrols

// The CONTROL_ bits the keys and the pad hold; a pad feeds the same three controls as keys.
static uint8_t heldcontrols(int32_t left, int32_t right, int32_t jump, int pad) {
    const CPadControls held = readgamepad(pad);
    return static_cast<uint8_t>((keyheld(left) || held.left ? CONTROL_LEFT : 0) |
                                (keyheld(right) || held.right ? CONTROL_RIGHT : 0) |
                                (keyheld(jump) || held.jump ? CONTROL_JUMP : 0));
}

// The mouse buttons stand in for the keypad keys of slot 4: left runs left, right
// runs right, both together jump (and keep whatever run was held).
void mousetokeypad(Uint8 buttons) {
    bool left = buttons & SDL_BUTTON(SDL_BUTTON_LEFT);
    bool right = buttons & SDL_BUTTON(SDL_BUTTON_RIGHT);
    if (left && right) {
        keystates[SDLK_KP5] = 1;
        return;
    }
    keystates[SDLK_KP5] = 0;
    keystates[SDLK_KP1] = left ? 1 : 0;
    keystates[SDLK_KP3] = right ? 1 : 0;
}

CFrameControls readcontrols(const CFrameControls* owned) {
    if (mousecontrol && keystates) mousetokeypad(SDL_GetMouseState(nullptr, nullptr));
    if (owned) {
        uint8_t sets[PLAYER_SLOTS];
        for (int i = 0; i < PLAYER_SLOTS; i++) {
            const int32_t* keys = keybindings[i];
            sets[i] = heldcontrols(keys[ACTION_LEFT], keys[ACTION_RIGHT], keys[ACTION_JUMP], i);
        }
        return movetoslots(*owned, sets);
    }
    CFrameControls c = 0;
    for (int i = 0; i < players.count; i++) {
        const CPlayer* p = players.list[i];
        const int slot = playerslot(p);
        if (slot < 0) continue;
        const unsigned bits = heldcontrols(p->keyleft, p->keyright, p->keyjump, p->padindex);
        c = static_cast<CFrameControls>(c | bits << (CONTROL_BITS * slot));
    }
    return c;
}

CFrameControls movetoslots(CFrameControls owned, const uint8_t* sets) {
    CFrameControls c = 0;
    int set = 0;
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        if (slotcontrols(owned, slot) == 0) continue;
        const unsigned bits = sets[set++] & CONTROL_ALL;
        c = static_cast<CFrameControls>(c | bits << (CONTROL_BITS * slot));
    }
    return c;
}

CFrameControls countcontrols(CFrameControls controls) {
    gatheredrecords++;
    if (controlrecorder) controlrecorder(controls);
    return controls;
}
