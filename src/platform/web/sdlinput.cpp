// The page's SDL 1.2 input and time: keys, mouse and focus come from the page's event
// listeners (page.js queues them), pads from the browser's Gamepad API, ticks from the
// page's clock. Key numbers are SDL 1.2's own, so keystates and the key names are the
// same as natively.

#include "platform/web/sdlpage.h"

#include <SDL.h>
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

namespace {

// SDL 1.2's name of each key the page can send, and the browser's name of the key
// (KeyboardEvent.code) where there is one.
struct CWebKey {
    // Must be above SDLK_UNKNOWN and below SDLK_LAST: pageevent drops a number outside that range,
    // and the number also indexes keystate.
    SDLKey sym;
    const char* name; // SDL_GetKeyName's
    const char* code; // the browser's, or null
};

// Serves two directions. registerkeys hands each row to the page, so that a browser code can be
// turned into a sym, and SDL_GetKeyName searches the rows by sym for the name. The first match
// wins, so a sym should stand here once. Rows with a null code still give their key a name. The
// browser's two Meta keys come in as the super keys, so the rows for the meta keys have no code.
const CWebKey WEBKEYS[] = {
    {SDLK_BACKSPACE, "backspace", "Backspace"},
    {SDLK_TAB, "tab", "Tab"},
    {SDLK_CLEAR, "clear", nullptr},
    {SDLK_RETURN, "return", "Enter"},
    {SDLK_PAUSE, "pause", "Pause"},
    {SDLK_ESCAPE, "escape", "Escape"},
    {SDLK_SPACE, "space", "Space"},
    {SDLK_EXCLAIM, "!", nullptr},
    {SDLK_QUOTEDBL, "\"", nullptr},
    {SDLK_HASH, "#", nullptr},
    {SDLK_DOLLAR, "$", nullptr},
    {SDLK_AMPERSAND, "&", nullptr},
    {SDLK_QUOTE, "'", "Quote"},
    {SDLK_LEFTPAREN, "(", nullptr},
    {SDLK_RIGHTPAREN, ")", nullptr},
    {SDLK_ASTERISK, "*", nullptr},
    {SDLK_PLUS, "+", nullptr},
    {SDLK_COMMA, ",", "Comma"},
    {SDLK_MINUS, "-", "Minus"},
    {SDLK_PERIOD, ".", "Period"},
    {SDLK_SLASH, "/", "Slash"},
    {SDLK_0, "0", "Digit0"},
    {SDLK_1, "1", "Digit1"},
    {SDLK_2, "2", "Digit2"},
    {SDLK_3, "3", "Digit3"},
    {SDLK_4, "4", "Digit4"},
    {SDLK_5, "5", "Digit5"},
    {SDLK_6, "6", "Digit6"},
    {SDLK_7, "7", "Digit7"},
    {SDLK_8, "8", "Digit8"},
    {SDLK_9, "9", "Digit9"},
    {SDLK_COLON, ":", nullptr},
    {SDLK_SEMICOLON, ");", "Semicolon"}, // sic: the native SDL's name, which settings files hold
    {SDLK_LESS, "<", "IntlBackslash"},
    {SDLK_EQUALS, "=", "Equal"},
    {SDLK_GREATER, ">", nullptr},
    {SDLK_QUESTION, "?", nullptr},
    {SDLK_AT, "@", nullptr},
    {SDLK_LEFTBRACKET, "[", "BracketLeft"},
    {SDLK_BACKSLASH, "\\", "Backslash"},
    {SDLK_RIGHTBRACKET, "]", "BracketRight"},
    {SDLK_CARET, "^", nullptr},
    {SDLK_UNDERSCORE, "_", nullptr},
    {SDLK_BACKQUOTE, "`", "Backquote"},
    {SDLK_a, "a", "KeyA"},
    {SDLK_b, "b", "KeyB"},
    {SDLK_c, "c", "KeyC"},
    {SDLK_d, "d", "KeyD"},
    {SDLK_e, "e", "KeyE"},
    {SDLK_f, "f", "KeyF"},
    {SDLK_g, "g", "KeyG"},
    {SDLK_h, "h", "KeyH"},
    {SDLK_i, "i", "KeyI"},
    {SDLK_j, "j", "KeyJ"},
    {SDLK_k, "k", "KeyK"},
    {SDLK_l, "l", "KeyL"},
    {SDLK_m, "m", "KeyM"},
    {SDLK_n, "n", "KeyN"},
    {SDLK_o, "o", "KeyO"},
    {SDLK_p, "p", "KeyP"},
    {SDLK_q, "q", "KeyQ"},
    {SDLK_r, "r", "KeyR"},
    {SDLK_s, "s", "KeyS"},
    {SDLK_t, "t", "KeyT"},
    {SDLK_u, "u", "KeyU"},
    {SDLK_v, "v", "KeyV"},
    {SDLK_w, "w", "KeyW"},
    {SDLK_x, "x", "KeyX"},
    {SDLK_y, "y", "KeyY"},
    {SDLK_z, "z", "KeyZ"},
    {SDLK_DELETE, "delete", "Delete"},
    {SDLK_KP0, "[0]", "Numpad0"},
    {SDLK_KP1, "[1]", "Numpad1"},
    {SDLK_KP2, "[2]", "Numpad2"},
    {SDLK_KP3, "[3]", "Numpad3"},
    {SDLK_KP4, "[4]", "Numpad4"},
    {SDLK_KP5, "[5]", "Numpad5"},
    {SDLK_KP6, "[6]", "Numpad6"},
    {SDLK_KP7, "[7]", "Numpad7"},
    {SDLK_KP8, "[8]", "Numpad8"},
    {SDLK_KP9, "[9]", "Numpad9"},
    {SDLK_KP_PERIOD, "[.]", "NumpadDecimal"},
    {SDLK_KP_DIVIDE, "[/]", "NumpadDivide"},
    {SDLK_KP_MULTIPLY, "[*]", "NumpadMultiply"},
    {SDLK_KP_MINUS, "[-]", "NumpadSubtract"},
    {SDLK_KP_PLUS, "[+]", "NumpadAdd"},
    {SDLK_KP_ENTER, "enter", "NumpadEnter"},
    {SDLK_KP_EQUALS, "equals", "NumpadEqual"},
    {SDLK_UP, "up", "ArrowUp"},
    {SDLK_DOWN, "down", "ArrowDown"},
    {SDLK_RIGHT, "right", "ArrowRight"},
    {SDLK_LEFT, "left", "ArrowLeft"},
    {SDLK_INSERT, "insert", "Insert"},
    {SDLK_HOME, "home", "Home"},
    {SDLK_END, "end", "End"},
    {SDLK_PAGEUP, "page up", "PageUp"},
    {SDLK_PAGEDOWN, "page down", "PageDown"},
    {SDLK_F1, "f1", "F1"},
    {SDLK_F2, "f2", "F2"},
    {SDLK_F3, "f3", "F3"},
    {SDLK_F4, "f4", "F4"},
    {SDLK_F5, "f5", "F5"},
    {SDLK_F6, "f6", "F6"},
    {SDLK_F7, "f7", "F7"},
    {SDLK_F8, "f8", "F8"},
    {SDLK_F9, "f9", "F9"},
    {SDLK_F10, "f10", "F10"},
    {SDLK_F11, "f11", "F11"},
    {SDLK_F12, "f12", "F12"},
    {SDLK_F13, "f13", "F13"},
    {SDLK_F14, "f14", "F14"},
    {SDLK_F15, "f15", "F15"},
    {SDLK_NUMLOCK, "numlock", "NumLock"},
    {SDLK_CAPSLOCK, "caps lock", "CapsLock"},
    {SDLK_SCROLLOCK, "scroll lock", "ScrollLock"},
    {SDLK_RSHIFT, "right shift", "ShiftRight"},
    {SDLK_LSHIFT, "left shift", "ShiftLeft"},
    {SDLK_RCTRL, "right ctrl", "ControlRight"},
    {SDLK_LCTRL, "left ctrl", "ControlLeft"},
    {SDLK_RALT, "right alt", "AltRight"},
    {SDLK_LALT, "left alt", "AltLeft"},
    {SDLK_RMETA, "right meta", nullptr},
    {SDLK_LMETA, "left meta", nullptr},
    {SDLK_LSUPER, "left super", "MetaLeft"},
    {SDLK_RSUPER, "right super", "MetaRight"},
    {SDLK_MODE, "alt gr", nullptr},
    {SDLK_COMPOSE, "compose", nullptr},
    {SDLK_HELP, "help", "Help"},
    {SDLK_PRINT, "print screen", "PrintScreen"},
    {SDLK_SYSREQ, "sys req", nullptr},
    {SDLK_BREAK, "break", nullptr},
    {SDLK_MENU, "menu", "ContextMenu"},
    {SDLK_POWER, "power", "Power"},
    {SDLK_EURO, "euro", nullptr},
    {SDLK_UNDO, "undo", "Undo"},
};

Uint8 keystate[SDLK_LAST];    // SDL_GetKeyState's array; changed as key events are taken
bool unicodeon = false;       // SDL_EnableUNICODE's state
std::deque<SDL_Event> pushed; // events of SDL_PushEvent and of the pads, taken first
bool padevents = false;       // SDL_JoystickEventState's state
// Negative means that SDL_GetTicks has not run yet.
double tickstart = -1;        // the page's clock at the first tick reading (milliseconds)

// page.js maps the browser's key names to these numbers and queues each event as six
// numbers: kind, then per kind (key: sym, unicode, shift/ctrl/alt bits; mouse button:
// button; focus: gain, state).
EM_JS(void, webkeys_add, (const char* code, const char* name, int sym),
      { Module.bopfrayAddKey(UTF8ToString(code), UTF8ToString(name), sym); });

// Takes the oldest queued event off the page's queue and writes the four numbers after its kind to
// out. The heap view is indexed in 32-bit units, hence the shift of the byte address by 2. A
// number the event does not carry becomes 0 through the "| 0". With nothing queued it returns 0
// and leaves out untouched, so the caller must check the kind before it reads the numbers.
EM_JS(int, webevents_next, (int* out), {
    var queue = Module.bopfrayEvents;
    if (!queue || !queue.length) return 0;
    var e = queue.shift();
    for (var i = 0; i < 4; i++)
        HEAP32[(out >> 2) + i] = e[i + 1] | 0;
    return e[0];
});

// Returns the page's current record of the mouse, apart from the event queue. Until the page has
// made that record, position and buttons read as 0. xy must have room for two ints.
EM_JS(int, webmouse_state, (int* xy), {
    var m = Module.bopfrayMouse || {x : 0, y : 0, buttons : 0};
    HEAP32[xy >> 2] = m.x;
    HEAP32[(xy >> 2) + 1] = m.y;
    return m.buttons;
});

// Called from both SDL_PollEvent and SDL_GetKeyState, so the page has the key table whichever the
// game uses first.
void registerkeys() {
    // Keeps the later calls cheap, since SDL_PollEvent comes here each time it runs.
    static bool done = false;
    if (done) return;
    done = true;
    // A null code goes over as an empty string, so the page's side gets a string for each row.
    for (const CWebKey& k : WEBKEYS)
        webkeys_add(k.code ? k.code : "", k.name, k.sym);
}

// ---- pads ----

#define PAD_AXES 4     // sticks: across and up and down of the left, then the right
// PAD_FROMBROWSER must have an entry for each of these, and SDL_JoystickNumButtons reports this
// number to the game.
#define PAD_BUTTONS 13 // in SDL's order on the usual layouts
#define PAD_COUNT 4

// The browser's standard layout numbers each SDL button comes from; its buttons 12 to 15
// are the hat.
const int PAD_FROMBROWSER[PAD_BUTTONS] = {0, 1, 2, 3, 4, 5, 8, 9, 16, 10, 11, 6, 7};

// The defaults are a pad at rest, which is also what readpad returns for a missing pad.
struct CPadState {
    bool connected = false;
    Sint16 axes[PAD_AXES] = {};
    Uint8 buttons[PAD_BUTTONS] = {};
    Uint8 hat = SDL_HAT_CENTERED;
};

} // namespace

// Defined outside the unnamed namespace because SDL.h declares this struct at global scope as the
// type behind SDL_Joystick; inside the namespace it would be a different type.
struct _SDL_Joystick {
    // Place in both padhandles and pads, set by SDL_JoystickOpen.
    int index;
    // Decides whether samplepads reads this pad.
    bool open;
};

namespace {

// The SDL_JoystickGet functions answer from here and do not ask the browser. It is refreshed by
// samplepads, and by SDL_JoystickOpen for the pad being opened.
CPadState pads[PAD_COUNT];           // as last read
// The game holds pointers into this array, so handles need no allocation or freeing, and opening a
// pad twice gives the same pointer.
_SDL_Joystick padhandles[PAD_COUNT]; // SDL_JoystickOpen's

// Reads pad index into axes (-1..1) and pressed buttons (0..1); false when absent.
EM_JS(int, webpad_read, (int index, float* axes, float* buttons, int naxes, int nbuttons), {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var pad = pads[index];
    if (!pad || !pad.connected) return 0;
    for (var i = 0; i < naxes; i++)
        HEAPF32[(axes >> 2) + i] = i < pad.axes.length ? pad.axes[i] : 0;
    for (var i = 0; i < nbuttons; i++) {
        // Pads may report fewer axes or buttons than asked for; the missing ones read as 0, so
        // both output arrays are filled whenever the result is 1.
        var b = i < pad.buttons.length ? pad.buttons[i] : null;
        // A button the browser calls pressed counts as 1 even when its analogue value is low;
        // otherwise the value itself goes through and readpad's threshold decides.
        HEAPF32[(buttons >> 2) + i] = b ? (b.pressed ? 1 : b.value) : 0;
    }
    return 1;
});

// Takes a fresh reading and returns it without touching pads, so samplepads can compare old with
// new and SDL_NumJoysticks can probe without losing a change.
CPadState readpad(int index) {
    CPadState s;
    // 17 because the highest browser button used is number 16, in PAD_FROMBROWSER. The count
    // passed to webpad_read must match the array's size.
    float axes[PAD_AXES], buttons[17];
    if (!webpad_read(index, axes, buttons, PAD_AXES, 17)) return s;
    s.connected = true;
    for (int a = 0; a < PAD_AXES; ++a) {
        // Clamped first, so the scaled value must fit Sint16. For example 0.5 gives 16383.5, which
        // rounds to 16384, and -1 gives -32767.
        float v = axes[a] < -1 ? -1 : axes[a] > 1 ? 1 : axes[a];
        s.axes[a] = static_cast<Sint16>(std::lround(v * 32767.0f));
    }
    // Reads the browser's button through the table: SDL button 6 is browser button 8, and SDL
    // button 11 is browser button 6.
    for (int b = 0; b < PAD_BUTTONS; ++b)
        s.buttons[b] = buttons[PAD_FROMBROWSER[b]] > 0.5f;
    s.hat = SDL_HAT_CENTERED;
    // The hat is a set of bits, so two directions together make a diagonal: up (1) and right (2)
    // give 3, which is SDL_HAT_RIGHTUP.
    if (buttons[12] > 0.5f) s.hat |= SDL_HAT_UP;
    if (buttons[13] > 0.5f) s.hat |= SDL_HAT_DOWN;
    if (buttons[14] > 0.5f) s.hat |= SDL_HAT_LEFT;
    if (buttons[15] > 0.5f) s.hat |= SDL_HAT_RIGHT;
    return s;
}

// Reads every open pad, queueing an event for each change when pad events are on.
void samplepads() {
    // A pad that is open but unplugged reads as at rest, so anything that was held or tilted is
    // reported as released or centred. The connected flag itself makes no event.
    for (int i = 0; i < PAD_COUNT; ++i) {
        if (!padhandles[i].open) continue;
        CPadState now = readpad(i);
        CPadState& was = pads[i];
        // Events go out per pad in the order axes, hat, buttons, and several may come from one
        // reading; SDL_PollEvent then hands them out one at a time.
        if (padevents) {
            SDL_Event e;
            for (int a = 0; a < PAD_AXES; ++a)
                if (now.axes[a] != was.axes[a]) {
                    // Cleared for each event because SDL_Event is a union and e is reused: bytes
                    // of the event before would otherwise stay in it.
                    memset(&e, 0, sizeof e);
                    e.type = SDL_JOYAXISMOTION;
                    e.jaxis.which = static_cast<Uint8>(i);
                    e.jaxis.axis = static_cast<Uint8>(a);
                    e.jaxis.value = now.axes[a];
                    pushed.push_back(e);
                }
            if (now.hat != was.hat) {
                memset(&e, 0, sizeof e);
                e.type = SDL_JOYHATMOTION;
                e.jhat.which = static_cast<Uint8>(i);
                e.jhat.value = now.hat;
                pushed.push_back(e);
            }
            for (int b = 0; b < PAD_BUTTONS; ++b)
                if (now.buttons[b] != was.buttons[b]) {
                    memset(&e, 0, sizeof e);
                    e.type = now.buttons[b] ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
                    e.jbutton.which = static_cast<Uint8>(i);
                    e.jbutton.button = static_cast<Uint8>(b);
                    e.jbutton.state = now.buttons[b] ? SDL_PRESSED : SDL_RELEASED;
                    pushed.push_back(e);
                }
        }
        // Stored even when pad events are off. The getters need it, and switching events on later
        // then reports changes from that moment and not everything since the pad was opened.
        was = now;
    }
}

// Starts at 1 because webevents_next returns 0 for an empty queue. The numbers are shared with the
// page's script and must change together with it.
enum { WEB_KEYDOWN = 1, WEB_KEYUP, WEB_MOUSEDOWN, WEB_MOUSEUP, WEB_FOCUS };

// The next event the page queued, as SDL's; false when there is none.
bool pageevent(SDL_Event* event) {
    int v[4];
    // Loops so that an event that cannot be used is dropped and the next one tried; returning
    // false for it would make SDL_PollEvent think the page's queue was empty.
    for (;;) {
        int kind = webevents_next(v);
        if (!kind) return false;
        memset(event, 0, sizeof *event);
        switch (kind) {
        case WEB_KEYDOWN:
        case WEB_KEYUP: {
            // Also guards the write to keystate below, which has SDLK_LAST entries.
            if (v[0] <= SDLK_UNKNOWN || v[0] >= SDLK_LAST) continue;
            const bool down = kind == WEB_KEYDOWN;
            event->type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event->key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event->key.keysym.sym = static_cast<SDLKey>(v[0]);
            // The character is given on key-down only, and only while the game has asked for it
            // with SDL_EnableUNICODE.
            event->key.keysym.unicode = down && unicodeon ? static_cast<Uint16>(v[1]) : 0;
            // The page sends one bit per modifier without its side, so each is reported as the
            // left key. Bits of 5, for example, give left shift with left alt.
            int mod = KMOD_NONE;
            if (v[2] & 1) mod |= KMOD_LSHIFT;
            if (v[2] & 2) mod |= KMOD_LCTRL;
            if (v[2] & 4) mod |= KMOD_LALT;
            event->key.keysym.mod = static_cast<SDLMod>(mod);
            // Set when the event is taken and not when the key moved, so keystate agrees with the
            // events the game has seen so far.
            keystate[v[0]] = down ? 1 : 0;
            return true;
        }
        case WEB_MOUSEDOWN:
        case WEB_MOUSEUP:
            event->type = kind == WEB_MOUSEDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event->button.button = static_cast<Uint8>(v[0]);
            event->button.state = kind == WEB_MOUSEDOWN ? SDL_PRESSED : SDL_RELEASED;
            return true;
        case WEB_FOCUS:
            event->type = SDL_ACTIVEEVENT;
            event->active.gain = static_cast<Uint8>(v[0]);
            event->active.state = static_cast<Uint8>(v[1]);
            // Without this a key held while focus is lost would stay down in keystate until it was
            // pressed and released again.
            if (!v[0]) memset(keystate, 0, sizeof keystate); // no key-up comes while away
            return true;
        default:
            continue;
        }
    }
}

} // namespace

// Marks every pad closed, so none is read until SDL_JoystickOpen is called for it. This also
// closes pads opened before the joystick part was started again.
void webstartpads() {
    for (_SDL_Joystick& j : padhandles)
        j.open = false;
}

extern "C" {

// ---- events and keys ----

int SDL_PollEvent(SDL_Event* event) {
    // Each of the next two steps runs only while nothing is pushed, which sets the order: pushed
    // events, then the page's, then the pads'. Pads are therefore sampled when a poll finds the
    // other sources empty, and a game that polls until it gets 0 samples them at least once per
    // round.
    registerkeys();
    SDL_Event e;
    if (pushed.empty() && pageevent(&e)) pushed.push_back(e);
    if (pushed.empty()) samplepads();
    if (pushed.empty()) return 0;
    // With a null event the call only tells whether one is waiting. The event stays in pushed,
    // where a page event was put above for this reason, and the next call with a pointer gets it.
    if (event) {
        *event = pushed.front();
        pushed.pop_front();
    }
    return 1;
}

// Stores a copy at the back of the queue, so the caller may reuse its event at once. Unlike the
// page's events, a pushed key event does not change keystate.
int SDL_PushEvent(SDL_Event* event) {
    if (!event) return -1;
    pushed.push_back(*event);
    return 0;
}

// The pointer stays valid for the whole run and shows later changes, but keys move only as
// SDL_PollEvent takes the page's events.
Uint8* SDL_GetKeyState(int* numkeys) {
    registerkeys();
    if (numkeys) *numkeys = SDLK_LAST;
    return keystate;
}

// The caller must not write to or free the result: names from the table are string literals, hence
// the const_cast.
char* SDL_GetKeyName(SDLKey key) {
    for (const CWebKey& k : WEBKEYS)
        if (k.sym == key) return const_cast<char*>(k.name);
    // The international keys have numbered names, as natively.
    static char world[SDLK_WORLD_95 - SDLK_WORLD_0 + 1][12];
    // Each of these keys has its own buffer, so a name stays valid after another is asked for. The
    // longest, "world 95", takes 9 of the 12 bytes.
    if (key >= SDLK_WORLD_0 && key <= SDLK_WORLD_95) {
        char* name = world[key - SDLK_WORLD_0];
        snprintf(name, sizeof world[0], "world %d", key - SDLK_WORLD_0);
        return name;
    }
    return const_cast<char*>("unknown key");
}

// Returns the state before the call. A negative argument asks without changing it.
int SDL_EnableUNICODE(int enable) {
    const int was = unicodeon ? 1 : 0;
    if (enable >= 0) unicodeon = enable != 0;
    return was;
}

// Reads the page's record at the time of the call, so it can be ahead of the mouse events still
// waiting in the queue. Either pointer may be null.
Uint8 SDL_GetMouseState(int* x, int* y) {
    int xy[2];
    const int buttons = webmouse_state(xy);
    if (x) *x = xy[0];
    if (y) *y = xy[1];
    return static_cast<Uint8>(buttons);
}

// ---- pads ----

int SDL_NumJoysticks() {
    // Gives the highest connected index plus one and not the number of pads, since the browser may
    // leave gaps. With pads at 0 and 2 the result is 3, so a loop over the indices still reaches
    // the last pad.
    int found = 0;
    for (int i = 0; i < PAD_COUNT; ++i)
        if (readpad(i).connected) found = i + 1;
    return found;
}

// Opening succeeds for any index from 0 to 3, even with no pad there; such a pad reads as at rest
// and comes to life once the browser reports it.
SDL_Joystick* SDL_JoystickOpen(int index) {
    if (index < 0 || index >= PAD_COUNT) {
        SDL_SetError("There are %d joysticks available", SDL_NumJoysticks());
        return nullptr;
    }
    padhandles[index].index = index;
    padhandles[index].open = true;
    // The first reading becomes the base for comparison, so a button already held at this point
    // makes no event.
    pads[index] = readpad(index);
    return &padhandles[index];
}

// Stops the sampling only: the getters still answer with the state last read.
void SDL_JoystickClose(SDL_Joystick* pad) {
    if (pad) pad->open = false;
}

int SDL_JoystickIndex(SDL_Joystick* pad) {
    return pad ? pad->index : -1;
}

int SDL_JoystickNumAxes(SDL_Joystick* pad) {
    return pad ? PAD_AXES : 0;
}

int SDL_JoystickNumHats(SDL_Joystick* pad) {
    return pad ? 1 : 0;
}

int SDL_JoystickNumButtons(SDL_Joystick* pad) {
    return pad ? PAD_BUTTONS : 0;
}

// Gives the last sampled value. Between samples, made by SDL_PollEvent or SDL_JoystickUpdate,
// repeated calls return the same number.
Sint16 SDL_JoystickGetAxis(SDL_Joystick* pad, int axis) {
    if (!pad || axis < 0 || axis >= PAD_AXES) return 0;
    return pads[pad->index].axes[axis];
}

Uint8 SDL_JoystickGetHat(SDL_Joystick* pad, int hat) {
    if (!pad || hat != 0) return SDL_HAT_CENTERED;
    return pads[pad->index].hat;
}

Uint8 SDL_JoystickGetButton(SDL_Joystick* pad, int button) {
    if (!pad || button < 0 || button >= PAD_BUTTONS) return 0;
    return pads[pad->index].buttons[button];
}

// Any other argument, such as SDL_QUERY, only asks. The result is the state after the call, unlike
// SDL_EnableUNICODE, which returns the earlier one.
int SDL_JoystickEventState(int state) {
    if (state == SDL_ENABLE || state == SDL_IGNORE) padevents = state == SDL_ENABLE;
    return padevents ? SDL_ENABLE : SDL_IGNORE;
}

// For games that read pads through the getters without polling events. With pad events on, it
// queues the changes as well.
void SDL_JoystickUpdate() {
    samplepads();
}

// ---- time ----

Uint32 SDL_GetTicks() {
    const double now = emscripten_get_now();
    // Counting starts at the first call, which therefore returns 0.
    if (tickstart < 0) tickstart = now;
    // Goes through Uint64 because converting a double too large for Uint32 is undefined. This way
    // the count wraps to 0 after 2^32 milliseconds, about 49.7 days, so callers should compare
    // ticks by unsigned difference.
    return static_cast<Uint32>(static_cast<Uint64>(now - tickstart));
}

// emscripten_sleep suspends the C++ stack and gives control back to the browser, which needs a
// build with stack switching such as Asyncify. A waiting loop that never comes here would keep the
// page's listeners from running.
void SDL_Delay(Uint32 ms) {
    // The page's event loop runs meanwhile: the canvas shows, input arrives.
    emscripten_sleep(ms);
}

} // extern "C"
