// What a pad's hat, stick and buttons mean for a player and for the menu.

#include "core/keybindings.h"
#include "player/gamepad.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The dead zone ends at 32767 / 3 = 10922, which still counts as centred; 10923 pushes. Hat and
// stick are combined first, and left together with right cancels out. In the button mask bit n
// stands for button n, and bits 0 to 3 all jump. A hat diagonal contains the bit of its side, so
// right and down still runs right.
TEST(Gamepad, HatStickAndButtonsGiveTheThreeControls) {
    struct Row {
        const char* what;
        Uint8 hat;
        Sint16 axis;
        Uint32 buttons;
        bool left, right, jump;
    } rows[] = {
        {"nothing held", SDL_HAT_CENTERED, 0, 0, false, false, false},
        {"hat left", SDL_HAT_LEFT, 0, 0, true, false, false},
        {"hat right and down", SDL_HAT_RIGHTDOWN, 0, 0, false, true, false},
        {"hat up does not jump", SDL_HAT_UP, 0, 0, false, false, false},
        {"stick inside the dead zone", 0, 32767 / 3, 0, false, false, false},
        {"stick just past the dead zone", 0, 32767 / 3 + 1, 0, false, true, false},
        {"stick fully left", 0, -32768, 0, true, false, false},
        {"stick left past the dead zone", 0, -(32767 / 3) - 1, 0, true, false, false},
        {"hat left against stick right is no push", SDL_HAT_LEFT, 32767, 0, false, false, false},
        {"button 0 jumps", 0, 0, 1u << 0, false, false, true},
        {"button 3 jumps", 0, 0, 1u << 3, false, false, true},
        {"button 4 does not", 0, 0, 1u << 4, false, false, false},
        {"run and jump together", SDL_HAT_LEFT, 0, 1u << 1, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CPadControls c = padcontrols(r.hat, r.axis, r.buttons);
        EXPECT_EQ(c.left, r.left);
        EXPECT_EQ(c.right, r.right);
        EXPECT_EQ(c.jump, r.jump);
    }
}

// This helper and the two below only build events. The tests pass them straight to the functions,
// so no pad has to be connected.
SDL_Event button(int pad, int b) {
    SDL_Event e = {};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = pad;
    e.jbutton.button = b;
    return e;
}

SDL_Event hat(int pad, Uint8 value) {
    SDL_Event e = {};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = pad;
    e.jhat.value = value;
    return e;
}

SDL_Event axis(int pad, int a, Sint16 value) {
    SDL_Event e = {};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = pad;
    e.jaxis.axis = a;
    e.jaxis.value = value;
    return e;
}

// The second argument of padmenukey() is the pad that steers the menu, and events from another pad
// give nothing. Unlike in play, the hat must point exactly one way here, so a diagonal is ignored.
TEST(Gamepad, MenuKeysOfTheFirstPad) {
    struct Row {
        const char* what;
        SDL_Event event;
        SDLKey key;
    } rows[] = {
        {"button 0 is Return", button(0, 0), SDLK_RETURN},
        {"button 1 is Escape", button(0, 1), SDLK_ESCAPE},
        {"button 2 is nothing", button(0, 2), SDLK_UNKNOWN},
        {"another pad's button", button(1, 0), SDLK_UNKNOWN},
        {"hat up", hat(0, SDL_HAT_UP), SDLK_UP},
        {"hat down", hat(0, SDL_HAT_DOWN), SDLK_DOWN},
        {"hat left", hat(0, SDL_HAT_LEFT), SDLK_LEFT},
        {"hat right", hat(0, SDL_HAT_RIGHT), SDLK_RIGHT},
        {"hat back to the centre", hat(0, SDL_HAT_CENTERED), SDLK_UNKNOWN},
        {"a diagonal is no menu key", hat(0, SDL_HAT_LEFTUP), SDLK_UNKNOWN},
    };
    for (const Row& r : rows)
        EXPECT_EQ(padmenukey(r.event, 0), r.key) << r.what;
    // The same event gave Return above, so the -1 alone turns it off.
    EXPECT_EQ(padmenukey(button(0, 0), -1), SDLK_UNKNOWN) << "no pad open";
}

TEST(Gamepad, StickCountsOncePerPush) {
    // A stick sends many motion events on its way out: one menu step per push.
    const struct {
        int axis;
        Sint16 value;
        SDLKey key;
    } steps[] = {
        {1, 5000, SDLK_UNKNOWN},   {1, 20000, SDLK_DOWN},  {1, 32767, SDLK_UNKNOWN},
        {1, 25000, SDLK_UNKNOWN},  {1, 0, SDLK_UNKNOWN},   {1, 32767, SDLK_DOWN},
        {1, -32768, SDLK_UP},      {1, 0, SDLK_UNKNOWN},   {0, -20000, SDLK_LEFT},
        {0, -30000, SDLK_UNKNOWN}, {0, 30000, SDLK_RIGHT}, {0, 0, SDLK_UNKNOWN},
        {2, 32767, SDLK_UNKNOWN}, // only the first stick steers the menu
    };
    // The order matters, because padmenukey() remembers between calls which way the stick is
    // pushed. 20000 gives Down, and 32767 and 25000 belong to the same push. After 0 the next push
    // counts again, and so does a jump straight from 32767 to -32768. Both axes end at 0, so no
    // push is left over for a later call.
    for (const auto& s : steps)
        EXPECT_EQ(padmenukey(axis(0, s.axis, s.value), 0), s.key)
            << "axis " << s.axis << " at " << s.value;
}

TEST(Gamepad, PauseIsButtonSevenOfAnyPad) {
    EXPECT_TRUE(gamepadpausepress(button(0, 7)));
    EXPECT_TRUE(gamepadpausepress(button(3, 7)));
    EXPECT_FALSE(gamepadpausepress(button(0, 6)));
    // Differs from the accepted press in its type alone, so letting the button go cannot pause a
    // second time.
    SDL_Event up = button(0, 7);
    up.type = SDL_JOYBUTTONUP;
    EXPECT_FALSE(gamepadpausepress(up));
}

TEST(Gamepad, NoPadHoldsNothing) {
    // No pad is opened here, so negative and very large indexes must give the same empty result as
    // small ones.
    for (int index : {-1, 0, 3, 4, 1000}) {
        CPadControls c = readgamepad(index);
        EXPECT_FALSE(c.left || c.right || c.jump) << index;
    }
}

TEST(KeyBindings, EveryNamedKeyReadsBackByItsName) {
    int named = 0;
    for (int k = SDLK_FIRST + 1; k < SDLK_LAST; k++) {
        const char* name = SDL_GetKeyName(static_cast<SDLKey>(k));
        // SDL gives this same text for every key without a name, so it cannot lead back to one
        // particular key.
        if (strcmp(name, "unknown key") == 0) continue;
        named++;
        EXPECT_EQ(keybyname(name), k) << name;
    }
    // Without this check the test would pass even if SDL had no names and the loop skipped every
    // key.
    EXPECT_GT(named, 100);
    // A plain search by name would find the first nameless key here, so this text has to be
    // refused.
    EXPECT_EQ(keybyname("unknown key"), SDLK_UNKNOWN);
    EXPECT_EQ(keybyname(""), SDLK_UNKNOWN);
    EXPECT_EQ(keybyname("no such key"), SDLK_UNKNOWN);
}

TEST(KeyBindings, InUseFindsTheOtherControl) {
    setdefaultkeys();
    // -1 is neither a slot nor an action, so the checks below show that keyinuse() filled in both.
    int s = -1, a = -1;
    // Slot and action name the control that is being given a key, and that control is left out of
    // the search. W is therefore reported as the jump of slot 1, while Up, which slot 0 already
    // uses for its own jump, counts as free.
    EXPECT_TRUE(keyinuse(SDLK_w, 0, ACTION_JUMP, &s, &a));
    EXPECT_EQ(s, 1);
    EXPECT_EQ(a, ACTION_JUMP);
    EXPECT_FALSE(keyinuse(SDLK_UP, 0, ACTION_JUMP, &s, &a)) << "its own key is free for it";
    EXPECT_FALSE(keyinuse(SDLK_z, 2, ACTION_LEFT, &s, &a));
    EXPECT_TRUE(keyreserved(SDLK_ESCAPE) && keyreserved(SDLK_p) && keyreserved(SDLK_F1));
    EXPECT_FALSE(keyreserved(SDLK_z));
}

} // namespace
