#pragma once
// Gamepads beside the keyboard: up to four joysticks, pad k driving the k-th human
// slot with the same three controls as its keys, and the first pad driving the menu.

#include <SDL.h>

#define GAMEPAD_MAX 4 // pads the game opens, in SDL's order
// Stick travel that counts as pushed: a third of the axis's full range.
#define GAMEPAD_DEADZONE (32767 / 3)
#define GAMEPAD_JUMPBUTTONS 4 // buttons 0-3 all jump
#define GAMEPAD_PAUSEBUTTON 7 // Start on the usual layouts
#define GAMEPAD_MENUOK 0      // acts as Return in the menu
#define GAMEPAD_MENUBACK 1    // acts as Escape in the menu
#define GAMEPAD_BACKBUTTON 6  // Back or Select on the usual layouts: does what ESC does

// The three controls of a slot as one pad holds them this frame.
struct CPadControls {
    bool left = false;
    bool right = false;
    bool jump = false;
};

// Closes every pad and starts the joystick subsystem afresh, so that pads plugged in
// since the last call are found; opens up to GAMEPAD_MAX of them. Returns how many.
int opengamepads();
// How many pads are open.
int numgamepads();
// The controls pad `index` holds now (as of the last event poll); nothing held for a
// pad that is not open, so index -1 means "no pad".
CPadControls readgamepad(int index);
// The controls a pad's hat bits, first horizontal axis and button mask give.
CPadControls padcontrols(Uint8 hat, Sint16 axis, Uint32 buttons);

// The menu key the first pad's event stands for, or SDLK_UNKNOWN. The stick counts
// once per push beyond the dead zone, not once per motion event.
SDLKey gamepadmenukey(const SDL_Event& event);
// The same for the pad with SDL index `pad`; -1 matches no pad.
SDLKey padmenukey(const SDL_Event& event, int pad);
// Whether the event is a press of the first pad's Back button: the menu's pad.
bool padmenuback(const SDL_Event& event);
// Whether the event is a press of any pad's pause button.
bool gamepadpausepress(const SDL_Event& event);
// Whether the event is a press of any pad's Back button: any player leaves a match.
bool gamepadbackpress(const SDL_Event& event);
