#include "match/controls.h"

#include "player/player.h"
#include "shell/settings.h"

const CFrameControls* framecontrols = nullptr;     // set by simulateframe for its duration
CFrameControls (*controlsource)() = nullptr;       // set while a demo plays
void (*controlrecorder)(CFrameControls) = nullptr; // set while a demo is recorded
uint32_t gatheredrecords = 0;                      // counted by gathercontrols

// The keys the match gives the players of each slot; the mouse stands in for slot 4's.
const int32_t SLOT_KEYS[PLAYER_SLOTS][3] = {
    {SDLK_LEFT, SDLK_RIGHT, SDLK_UP},
    {SDLK_a, SDLK_d, SDLK_w},
    {SDLK_h, SDLK_k, SDLK_u},
    {SDLK_KP1, SDLK_KP3, SDLK_KP5},
};

static bool keyheld(int32_t code) {
    return keystates && code >= 0 && code < SDLK_LAST && keystates[code] != 0;
}

CFrameControls keycontrols() {
    CFrameControls c = 0;
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        const int32_t* k = SLOT_KEYS[slot];
        const unsigned bits = (keyheld(k[SLOT_KEYLEFT]) ? CONTROL_LEFT : 0) |
                              (keyheld(k[SLOT_KEYRIGHT]) ? CONTROL_RIGHT : 0) |
                              (keyheld(k[SLOT_KEYJUMP]) ? CONTROL_JUMP : 0);
        c = static_cast<CFrameControls>(c | bits << (CONTROL_BITS * slot));
    }
    return c;
}

CFrameControls gathercontrols() {
    const CFrameControls c = controlsource ? controlsource() : keycontrols();
    gatheredrecords++;
    if (controlrecorder) controlrecorder(c);
    return c;
}

int playerslot(const CPlayer* player) {
    const long slot = player->score - scores;
    return slot >= 0 && slot < PLAYER_SLOTS ? static_cast<int>(slot) : -1;
}

bool controlheld(const CPlayer* player, int control) {
    const int slot = playerslot(player);
    if (framecontrols && slot >= 0) return (slotcontrols(*framecontrols, slot) & control) != 0;
    const int32_t key = control == CONTROL_LEFT    ? player->keyleft
                        : control == CONTROL_RIGHT ? player->keyright
                                                   : player->keyjump;
    return keyheld(key);
}
