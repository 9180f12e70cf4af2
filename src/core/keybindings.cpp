/*
 * A shared table holds one key code per slot and action, and other code writes it directly.
 * keyinuse and keyreserved only report, so code that rebinds a control has to ask both first.
 */
#include "core/keybindings.h"

#include <cstring>

// The slot table: cursor keys, a/d/w, h/k/u and the keypad's 1/3/5.
static const int32_t DEFAULT_KEYS[KEYBIND_SLOTS][ACTION_COUNT] = {
    {SDLK_LEFT, SDLK_RIGHT, SDLK_UP},
    {SDLK_a, SDLK_d, SDLK_w},
    {SDLK_h, SDLK_k, SDLK_u},
    {SDLK_KP1, SDLK_KP3, SDLK_KP5},
};

// Changed by the key page and the settings file; read at match start.
int32_t keybindings[KEYBIND_SLOTS][ACTION_COUNT] = {
    {SDLK_LEFT, SDLK_RIGHT, SDLK_UP},
    {SDLK_a, SDLK_d, SDLK_w},
    {SDLK_h, SDLK_k, SDLK_u},
    {SDLK_KP1, SDLK_KP3, SDLK_KP5},
};

const char* const ACTION_NAMES[ACTION_COUNT] = {"left", "right", "jump"};

void setdefaultkeys() {
    memcpy(keybindings, DEFAULT_KEYS, sizeof keybindings);
}

bool keyinuse(int32_t key, int slot, int action, int* otherslot, int* otheraction) {
    for (int s = 0; s < KEYBIND_SLOTS; s++)
        for (int a = 0; a < ACTION_COUNT; a++) {
            // A control may keep its own key, so it is no clash with itself.
            if (s == slot && a == action) continue;
            if (keybindings[s][a] != key) continue;
            // Either pointer may be null; both are left untouched when nothing matches.
            if (otherslot) *otherslot = s;
            if (otheraction) *otheraction = a;
            return true;
        }
    return false;
}

bool keyreserved(int32_t key) {
    return key == SDLK_ESCAPE || key == SDLK_F1 || key == SDLK_p;
}

SDLKey keybyname(const char* name) {
    if (!name || !*name) return SDLK_UNKNOWN;
    for (int k = SDLK_FIRST + 1; k < SDLK_LAST; k++) {
        const char* n = SDL_GetKeyName(static_cast<SDLKey>(k));
        // SDL gives codes without a name the text "unknown key", so that text must not match the
        // first of them.
        if (n && strcmp(n, "unknown key") != 0 && strcmp(n, name) == 0)
            return static_cast<SDLKey>(k);
    }
    return SDLK_UNKNOWN;
}
