// The options page's later lines: volume, music, markers, the key page and the steering.

#include "core/keybindings.h"
#include "core/settings.h"
#include "level/maplist.h"
#include "menu/menu.h"
#include "menu/optionspage.h"
#include "menufixture.h"
#include "player/steermemory.h"
#include "shell/storedsettings.h"

#include <functional>
#include <string>

namespace {

class MenuOptionsPage : public MenuTest {
  protected:
    // The tests change these globals through the menu, so they are put back before the base class
    // empties the sprites and restores the sound player.
    void TearDown() override {
        setdefaultkeys();
        volume = 100;
        showmarkers = false;
        MenuTest::TearDown();
    }
    CMapList levels{"/nonexistent-bopfray-maps", "maps/"};
};

// Each press must leave the menu running. As in other void helpers, a failed ASSERT ends this
// function but not the test that called it.
void press(SDLKey key, int count = 1) {
    for (int i = 0; i < count; i++)
        ASSERT_FALSE(menukey(key));
}

// Building the page links six lines between mousecontrol and back, which makes a ring of eleven.
// The walk passes each of the new lines downwards, wraps to back, and one UP then checks the link
// in the other direction.
TEST_F(MenuOptionsPage, LaterLinesFollowTheFirstOptionsAndCloseTheRing) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    setmenu(optionsmenu);
    press(SDLK_DOWN, 4);
    EXPECT_EQ(selecteditem, &rings.mouseline);
    press(SDLK_DOWN);
    EXPECT_EQ(selecteditem, &page.volumeline);
    press(SDLK_DOWN);
    EXPECT_EQ(selecteditem, &page.musicline);
    press(SDLK_DOWN);
    EXPECT_EQ(selecteditem, &page.markersline);
    press(SDLK_DOWN);
    EXPECT_EQ(selecteditem, &page.keysline);
    press(SDLK_DOWN);
    EXPECT_EQ(selecteditem, &page.computerline);
    press(SDLK_DOWN);
    EXPECT_EQ(selecteditem, &page.nameline);
    press(SDLK_DOWN);
    EXPECT_EQ(selecteditem, &rings.backline);
    press(SDLK_UP);
    EXPECT_EQ(selecteditem, &page.nameline);
}

// Each line of the options ring that shows a setting changes a line of the settings
// file, and reading that file back brings the change back.
TEST_F(MenuOptionsPage, EverySettingOnTheOptionsRingIsRemembered) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    int lines = 0;
    // The walk follows next until it is back where it began. The test comes at the end of the loop
    // because the first line is also the stopping mark; checked at the top, it would end the walk
    // before it started.
    CMenuItem* item = optionsmenu;
    do {
        // The cast gives null for lines that are not a CMenuItemSetting. The fullscreen line is
        // recognised by its address instead, and the choices below look at screenline or setting
        // first so that a null pointer is never followed.
        auto* setting = dynamic_cast<CMenuItemSetting*>(item);
        const bool screenline = item == &rings.fullscreenline;
        if (setting || screenline) {
            const char* key = settingtable[screenline ? SET_FULLSCREEN : setting->id].key;
            SCOPED_TRACE(key);
            lines++;
            // Each line starts from the defaults, so the difference between the two texts comes
            // from this one line.
            setdefaults();
            const std::string before = settingstext();
            setmenu(optionsmenu);
            // Set after setmenu, which would move the cursor back to the first line of the ring.
            selecteditem = item;
            // LEFT lowers the volume from full; Return flips every other line.
            press(setting && settingtable[setting->id].type == SETTING_NUMBER ? SDLK_LEFT
                                                                              : SDLK_RETURN);
            const std::string after = settingstext();
            EXPECT_NE(after, before) << "the line changed nothing the file keeps";
            // Wipes the change from memory, so that a matching text further down can only have
            // come from parsing the saved one.
            setdefaults();
            CStoredSettings stored;
            parsesettings(after.data(), after.size(), stored);
            applysettings(stored);
            EXPECT_EQ(stored.badlines, 0);
            EXPECT_EQ(settingstext(), after);
        }
        item = item->next;
    } while (item != optionsmenu);
    // Guards against a walk that skips lines unnoticed: without the count, a ring that lost a
    // setting would still pass.
    EXPECT_EQ(lines, 8)
        << "fullscreen, sound, show fps, mousecontrol, volume, music, markers, computer";
    // Applying the last stored text may leave the screen full, so it is switched back for the
    // tests that follow.
    if (fullscreen) setsetting(SET_FULLSCREEN, 0);
}

TEST_F(MenuOptionsPage, TheComputerLineSwitchesTheSteeringAndNothingElse) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    setmenu(optionsmenu);
    press(SDLK_UP, 2); // up from back: the name line, then the computer line
    ASSERT_EQ(selecteditem, &page.computerline);
    // Remembered to show that the presses below leave the neighbouring switches alone.
    const bool sound = soundon, fps = showfps, mouse = mousecontrol;
    for (SDLKey key : {SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN}) {
        // Read anew for each key, because every press flips the value that the one before it left.
        const bool before = smartcpu;
        ASSERT_FALSE(menukey(key));
        EXPECT_EQ(smartcpu, !before) << SDL_GetKeyName(key);
    }
    EXPECT_EQ(soundon, sound);
    EXPECT_EQ(showfps, fps);
    EXPECT_EQ(mousecontrol, mouse);
    // Three flips leave the switch opposite to where it started, so it is cleared by hand.
    smartcpu = false;
}

// A key press as the menu takes it: the typing line first, then the menu's keys.
void typekey(SDLKey sym, Uint16 unicode = 0, SDLMod mod = KMOD_NONE) {
    SDL_keysym key = {};
    key.sym = sym;
    key.unicode = unicode;
    key.mod = mod;
    // A line that takes the key hides it from the menu. This is why UP or ESC can mean something
    // else while a name is being typed.
    if (selecteditem->taketyped(key)) return;
    ASSERT_FALSE(menukey(sym));
}

void typetext(const char* text) {
    // SDL 1.2 names letter keys by their lower case, and the capital is found only in the unicode
    // field: 'B' is sent as SDLK_b with unicode 66.
    for (const char* c = text; *c; c++)
        typekey(static_cast<SDLKey>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c),
                static_cast<Uint16>(*c));
}

// The name is typed in place: Return or a letter starts, Backspace takes away, Return
// keeps, ESC cancels; at most 12 characters the font has; the settings file keeps it.
TEST_F(MenuOptionsPage, TheNameIsTypedInPlaceAndRemembered) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    setdefaults();
    settext(SET_NAME, "Anna");
    struct Step {
        const char* what;
        std::function<void()> keys;
        const char* name;  // the setting afterwards
        bool typing;       // the line still takes text
        const char* typed; // what it shows while typing
    };
    // The steps run in order on one line and each builds on the state the last one left, so moving
    // or removing one changes what the later ones should expect.
    const Step steps[] = {
        {"Return starts with the name", [] { typekey(SDLK_RETURN, '\r'); }, "Anna", true, "Anna"},
        {"Backspace takes the last away", [] { typekey(SDLK_BACKSPACE, '\b'); }, "Anna", true,
         "Ann"},
        {"letters go in", [] { typetext("ika"); }, "Anna", true, "Annika"},
        {"the menu's keys do nothing",
         [] {
             typekey(SDLK_UP);
             typekey(SDLK_LEFT);
         },
         "Anna", true, "Annika"},
        {"Return keeps it", [] { typekey(SDLK_RETURN, '\r'); }, "Annika", false, ""},
        {"a letter begins a new name", [] { typetext("Bo"); }, "Annika", true, "Bo"},
        {"ESC cancels", [] { typekey(SDLK_ESCAPE, 27); }, "Annika", false, ""},
        {"at most 12 characters",
         [] {
             typekey(SDLK_RETURN, '\r');
             // "Annika" has 6 characters, so 6 more fit: " & Chr" goes in and "istabella" is
             // dropped.
             typetext(" & Christabella");
             typekey(SDLK_RETURN, '\r');
         },
         "Annika & Chr", false, ""},
        {"a character the font lacks stays out",
         [] {
             typekey(SDLK_RETURN, '\r');
             // Makes room by going from 12 characters to 11. The next three keys are thus refused
             // for what they are and not because the name is full.
             typekey(SDLK_BACKSPACE, '\b');
             typekey(SDLK_x, 0xe9); // a translated key beyond the font
             typekey(SDLK_F3);
             typekey(SDLK_TAB, '\t');
             typekey(SDLK_RETURN, '\r');
         },
         "Annika & Ch", false, ""},
        {"a capital without a translation",
         [] {
             // With unicode 0 the character must come from the key and the shift state. No typing
             // is under way, so the letter also replaces the old name.
             typekey(SDLK_c, 0, KMOD_LSHIFT);
             typekey(SDLK_RETURN, '\r');
         },
         "C", false, ""},
        {"nothing typed keeps the name",
         [] {
             typekey(SDLK_RETURN, '\r');
             // Empties the one-letter name "C"; Return on an empty entry then leaves the setting
             // as it was.
             typekey(SDLK_BACKSPACE, '\b');
             typekey(SDLK_RETURN, '\r');
         },
         "C", false, ""},
    };
    // Makes the name line both the ring on show and the selected line, which is why currentmenu is
    // compared with it below.
    setmenu(&page.nameline);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.keys();
        EXPECT_STREQ(playername, s.name);
        EXPECT_EQ(page.nameline.typing, s.typing);
        // The typed text is compared only while the line takes text; the empty strings in the
        // other rows are placeholders.
        if (s.typing) {
            EXPECT_STREQ(page.nameline.typed, s.typed);
        }
        EXPECT_EQ(selecteditem, &page.nameline);
        EXPECT_EQ(currentmenu, &page.nameline);
        EXPECT_EQ(gamestate, GS_MENU);
    }
    // ESC off the typing is the ring's again.
    setmenu(optionsmenu);
    // The ring on show is now the options ring and nothing is being typed, so ESC reaches the menu
    // and leads to the main ring.
    selecteditem = &page.nameline;
    typekey(SDLK_ESCAPE, 27);
    EXPECT_EQ(currentmenu, mainmenu);

    settext(SET_NAME, "Annika & Ch");
    const std::string text = settingstext();
    // The line breaks on both sides make this match a whole line, so extra characters around the
    // name would be noticed.
    EXPECT_NE(text.find("\nname = Annika & Ch\n"), std::string::npos) << text;
    setdefaults();
    CStoredSettings stored;
    parsesettings(text.data(), text.size(), stored);
    applysettings(stored);
    EXPECT_EQ(stored.badlines, 0);
    EXPECT_STREQ(playername, "Annika & Ch");
    setdefaults();
}

// The first step presses RIGHT at full volume and must stay at 100; Return at 80 must change
// nothing.
TEST_F(MenuOptionsPage, VolumeStepsByTenBetweenSilenceAndFull) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    setmenu(&page.volumeline);
    const bool sound = soundon;
    struct Step {
        SDLKey key;
        int volume;
    } steps[] = {{SDLK_RIGHT, 100}, {SDLK_LEFT, 90}, {SDLK_LEFT, 80}, {SDLK_RETURN, 80}};
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(volume, s.volume);
    }
    // Eight presses bring 80 down to 0 and the other four must stay there.
    press(SDLK_LEFT, 12);
    EXPECT_EQ(volume, 0) << "no lower than silence";
    EXPECT_EQ(soundon, sound) << "silence is not the sound switch";
    // One step up gives 10, which shows that the extra presses were not stored up below zero.
    press(SDLK_RIGHT);
    EXPECT_EQ(volume, 10);
}

TEST_F(MenuOptionsPage, MarkersLineFlips) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    setmenu(&page.markersline);
    press(SDLK_RETURN);
    EXPECT_TRUE(showmarkers);
    // LEFT flips the switch just as Return does, so it turns off what Return turned on.
    press(SDLK_LEFT);
    EXPECT_FALSE(showmarkers);
}

TEST_F(MenuOptionsPage, KeyPageRebindsRefusesAndCancels) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    setmenu(optionsmenu);
    // Up from back the cursor passes name and computer before it reaches keys.
    press(SDLK_UP, 3); // keys
    press(SDLK_RETURN);
    ASSERT_EQ(currentmenu, keysmenu);
    press(SDLK_DOWN, 2); // slot 2: a d w
    ASSERT_EQ(selecteditem, &page.slotlines[1]);
    // The steps share one state: which of the three keys is chosen, and whether the line waits for
    // a new one. A binding, a refusal or ESC ends the wait, so the table presses Return again
    // before each new key. The choice goes round: from right, one LEFT reaches left and the next
    // reaches jump.
    struct Step {
        const char* what;
        SDLKey key;
        int left, right, jump; // slot 2's keys after the step
        bool message;          // a refusal is shown
    } steps[] = {
        {"RIGHT chooses the right key", SDLK_RIGHT, SDLK_a, SDLK_d, SDLK_w, false},
        {"Return waits", SDLK_RETURN, SDLK_a, SDLK_d, SDLK_w, false},
        {"a new key binds", SDLK_x, SDLK_a, SDLK_x, SDLK_w, false},
        {"Return waits again", SDLK_RETURN, SDLK_a, SDLK_x, SDLK_w, false},
        {"ESC cancels the wait", SDLK_ESCAPE, SDLK_a, SDLK_x, SDLK_w, false},
        {"Return waits", SDLK_RETURN, SDLK_a, SDLK_x, SDLK_w, false},
        {"slot 3's key is refused", SDLK_h, SDLK_a, SDLK_x, SDLK_w, true},
        {"Return waits", SDLK_RETURN, SDLK_a, SDLK_x, SDLK_w, false},
        {"its own key is kept", SDLK_x, SDLK_a, SDLK_x, SDLK_w, false},
        {"LEFT twice chooses jump", SDLK_LEFT, SDLK_a, SDLK_x, SDLK_w, false},
        {"", SDLK_LEFT, SDLK_a, SDLK_x, SDLK_w, false},
        {"Return waits", SDLK_RETURN, SDLK_a, SDLK_x, SDLK_w, false},
        {"P pauses matches: refused", SDLK_p, SDLK_a, SDLK_x, SDLK_w, true},
        {"Return waits", SDLK_RETURN, SDLK_a, SDLK_x, SDLK_w, false},
        {"the old right key is free again", SDLK_d, SDLK_a, SDLK_x, SDLK_d, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // P and ESC go through the same check as the other keys: during a wait neither may end the
        // menu.
        press(s.key);
        // Slots count from 1 on the page but from 0 in the array, so slot 2 is index 1.
        EXPECT_EQ(keybindings[1][ACTION_LEFT], s.left);
        EXPECT_EQ(keybindings[1][ACTION_RIGHT], s.right);
        EXPECT_EQ(keybindings[1][ACTION_JUMP], s.jump);
        // A refusal shows a message and the next key clears it, as the Return rows after each
        // refusal expect.
        EXPECT_EQ(keypagemessage[0] != '\0', s.message) << keypagemessage;
        EXPECT_EQ(currentmenu, keysmenu);
        EXPECT_EQ(gamestate, GS_MENU);
    }
    EXPECT_EQ(keybindings[2][ACTION_LEFT], SDLK_h) << "the other slot keeps its key";
    // No wait is under way after the last binding, so this ESC leaves the page instead of
    // cancelling.
    press(SDLK_ESCAPE);
    EXPECT_EQ(currentmenu, optionsmenu) << "ESC on the key page goes back to the options";
    EXPECT_EQ(gamestate, GS_MENU);
}

} // namespace
