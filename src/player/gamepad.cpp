/*
 * Serves two readers of SDL joysticks: players, who poll what a pad holds now, and the menu, which
 * turns single events into keys. opengamepads fills the pad table that both paths look up, so it
 * must run first and again to notice new pads. Polling reduces hat, stick and buttons to three
 * flags, while the menu path also remembers the stick's last direction between events.
 */
#include "player/gamepad.h"

// The open pads in SDL's order; replaced by opengamepads.
static SDL_Joystick* pads[GAMEPAD_MAX] = {};
static int padcount = 0; // entries of pads in use
// Where the first pad's stick points for the menu, per axis (0 across, 1 up and down):
// -1, 0 or +1. A menu key is sent only when this changes away from 0.
static int menustick[2] = {0, 0};

int opengamepads() {
    for (int i = 0; i < padcount; i++)
        if (pads[i]) SDL_JoystickClose(pads[i]);
    padcount = 0;
    menustick[0] = menustick[1] = 0;
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    // Old pointers stay in pads, but padcount is already 0, so a failure here leaves none of them
    // reachable.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) return 0;
    int found = SDL_NumJoysticks();
    for (int i = 0; i < found && padcount < GAMEPAD_MAX; i++) {
        SDL_Joystick* pad = SDL_JoystickOpen(i);
        // A device that fails to open leaves no gap: if device 0 fails, device 1 becomes pads[0].
        // Table positions can therefore differ from SDL indices, which is why firstpadindex asks
        // SDL.
        if (pad) pads[padcount++] = pad;
    }
    SDL_JoystickEventState(SDL_ENABLE);
    return padcount;
}

int numgamepads() {
    return padcount;
}

CPadControls padcontrols(Uint8 hat, Sint16 axis, Uint32 buttons) {
    CPadControls c;
    c.left = (hat & SDL_HAT_LEFT) || axis < -GAMEPAD_DEADZONE;
    c.right = (hat & SDL_HAT_RIGHT) || axis > GAMEPAD_DEADZONE;
    // Pushing both ways at once (a hat left and a stick right) is no push at all.
    if (c.left && c.right) c.left = c.right = false;
    // The mask is (1 << 4) - 1 = 15, so button 5 alone (32) gives no jump.
    c.jump = (buttons & ((1u << GAMEPAD_JUMPBUTTONS) - 1)) != 0;
    return c;
}

CPadControls readgamepad(int index) {
    if (index < 0 || index >= padcount || !pads[index]) return CPadControls();
    SDL_Joystick* pad = pads[index];
    Uint8 hat = SDL_JoystickNumHats(pad) > 0 ? SDL_JoystickGetHat(pad, 0) : 0;
    Sint16 axis = SDL_JoystickNumAxes(pad) > 0 ? SDL_JoystickGetAxis(pad, 0) : 0;
    Uint32 buttons = 0;
    int nbuttons = SDL_JoystickNumButtons(pad);
    for (int b = 0; b < GAMEPAD_JUMPBUTTONS && b < nbuttons; b++)
        if (SDL_JoystickGetButton(pad, b)) buttons |= 1u << b;
    return padcontrols(hat, axis, buttons);
}

// The SDL index of the first open pad, or -1.
static int firstpadindex() {
    return padcount > 0 && pads[0] ? SDL_JoystickIndex(pads[0]) : -1;
}

// Stick values 12000, 20000, 5000, 12000 on axis 0 give Right, nothing, nothing, Right: the return
// to the centre is stored too, which arms the next push.
static SDLKey stickkey(int axis, Sint16 value) {
    if (axis < 0 || axis > 1) return SDLK_UNKNOWN;
    int dir = value < -GAMEPAD_DEADZONE ? -1 : value > GAMEPAD_DEADZONE ? 1 : 0;
    if (dir == menustick[axis]) return SDLK_UNKNOWN;
    menustick[axis] = dir;
    if (dir == 0) return SDLK_UNKNOWN;
    if (axis == 0) return dir < 0 ? SDLK_LEFT : SDLK_RIGHT;
    return dir < 0 ? SDLK_UP : SDLK_DOWN;
}

SDLKey gamepadmenukey(const SDL_Event& event) {
    return padmenukey(event, firstpadindex());
}

// Pass each event once: a stick motion updates menustick, so the same event given again yields
// SDLK_UNKNOWN.
SDLKey padmenukey(const SDL_Event& event, int first) {
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
        if (event.jbutton.which != first) return SDLK_UNKNOWN;
        if (event.jbutton.button == GAMEPAD_MENUOK) return SDLK_RETURN;
        if (event.jbutton.button == GAMEPAD_MENUBACK) return SDLK_ESCAPE;
        return SDLK_UNKNOWN;
    case SDL_JOYHATMOTION:
        if (event.jhat.which != first || event.jhat.hat != 0) return SDLK_UNKNOWN;
        // Diagonals match no case, so rolling from up to right sends Up, nothing, Right.
        switch (event.jhat.value) {
        case SDL_HAT_UP:
            return SDLK_UP;
        case SDL_HAT_DOWN:
            return SDLK_DOWN;
        case SDL_HAT_LEFT:
            return SDLK_LEFT;
        case SDL_HAT_RIGHT:
            return SDLK_RIGHT;
        default:
            return SDLK_UNKNOWN;
        }
    case SDL_JOYAXISMOTION:
        if (event.jaxis.which != first) return SDLK_UNKNOWN;
        return stickkey(event.jaxis.axis, event.jaxis.value);
    default:
        return SDLK_UNKNOWN;
    }
}

bool padmenuback(const SDL_Event& event) {
    // Without an open pad the index is -1, which the event's unsigned which never equals.
    return event.type == SDL_JOYBUTTONDOWN && event.jbutton.which == firstpadindex() &&
           event.jbutton.button == GAMEPAD_BACKBUTTON;
}

bool gamepadpausepress(const SDL_Event& event) {
    return event.type == SDL_JOYBUTTONDOWN && event.jbutton.button == GAMEPAD_PAUSEBUTTON;
}

bool gamepadbackpress(const SDL_Event& event) {
    return event.type == SDL_JOYBUTTONDOWN && event.jbutton.button == GAMEPAD_BACKBUTTON;
}
