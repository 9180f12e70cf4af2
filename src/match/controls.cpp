#include "match/controls.h"

#include "core/keybindings.h"
#include "core/settings.h"
#include "player/gamepad.h"
#include "player/player.h"

const CFrameControls* framecontrols = nullptr;     // set by simulateframe for its duration
CFrameControls (*controlsource)() = nullptr;       // set while a demo plays
void (*controlrecorder)(CFrameControls) = nullptr; // set while a demo is recorded
uint32_t gatheredrecords = 0;                      // counted by gathercontrols

static bool keyheld(int32_t code) {
    return keystates && code >= 0 && code < SDLK_LAST && keystates[code] != 0;
}

CFrameControls keycontrols() {
    CFrameControls c = 0;
    for (int i = 0; i < players.count; i++) {
        const CPlayer* p = players.list[i];
        const int slot = playerslot(p);
        if (slot < 0) continue;
        // A pad feeds the same three controls as the player's keys.
        const CPadControls pad = readgamepad(p->padindex);
        const unsigned bits = (keyheld(p->keyleft) || pad.left ? CONTROL_LEFT : 0) |
                              (keyheld(p->keyright) || pad.right ? CONTROL_RIGHT : 0) |
                              (keyheld(p->keyjump) || pad.jump ? CONTROL_JUMP : 0);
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

CFrameControls ownslotcontrols(CFrameControls owned) {
    uint8_t sets[PLAYER_SLOTS];
    for (int i = 0; i < PLAYER_SLOTS; i++) {
        const int32_t* keys = keybindings[i];
        const CPadControls pad = readgamepad(i);
        sets[i] =
            static_cast<uint8_t>((keyheld(keys[ACTION_LEFT]) || pad.left ? CONTROL_LEFT : 0) |
                                 (keyheld(keys[ACTION_RIGHT]) || pad.right ? CONTROL_RIGHT : 0) |
                                 (keyheld(keys[ACTION_JUMP]) || pad.jump ? CONTROL_JUMP : 0));
    }
    return movetoslots(owned, sets);
}

CFrameControls gathercontrols() {
    const CFrameControls c = controlsource ? controlsource() : keycontrols();
    gatheredrecords++;
    if (controlrecorder) controlrecorder(c);
    return c;
}

bool controlheld(const CPlayer* player, int control) {
    const int slot = playerslot(player);
    if (framecontrols && slot >= 0) return (slotcontrols(*framecontrols, slot) & control) != 0;
    const int32_t key = control == CONTROL_LEFT    ? player->keyleft
                        : control == CONTROL_RIGHT ? player->keyright
                                                   : player->keyjump;
    return keyheld(key);
}
