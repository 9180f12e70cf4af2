#pragma once
// The keys of the four keyboard slots. They start as the game has always had them;
// the menu's key page rebinds them for the rest of the run.

#include <SDL.h>

#include <cstdint>

enum { ACTION_LEFT = 0, ACTION_RIGHT, ACTION_JUMP, ACTION_COUNT };

#define KEYBIND_SLOTS 4

// keybindings[slot][action]: the key code of that control; the menu's key page and the
// settings file change it, the match reads it when it creates the players.
extern int32_t keybindings[KEYBIND_SLOTS][ACTION_COUNT];
extern const char* const ACTION_NAMES[ACTION_COUNT]; // "left", "right", "jump"

// Puts every binding back to the slot table's keys.
void setdefaultkeys();
// The slot and action (through the pointers) already bound to key, ignoring the one
// at (slot, action); false when no other control uses it.
bool keyinuse(int32_t key, int slot, int action, int* otherslot, int* otheraction);
// Keys the match itself answers to (ESC, F1, P): never a player's control.
bool keyreserved(int32_t key);
// The key whose SDL_GetKeyName is name, or SDLK_UNKNOWN.
SDLKey keybyname(const char* name);
