/*
 * Checks how held keys become one packed control record per frame, and how that record drives the
 * players, the recorder and the match checksum. A case writes the shared keys array and compares
 * what readcontrols() packs from it, either by the players in the match or, given a mask of owned
 * slots, by key sets. Simulated frames then show that players obey framecontrols while it is set
 * and go back to the keys once it is null. Since keys, framecontrols, controlrecorder and
 * currentmode are globals, cases clear or restore them between steps.
 */
#include "core/rng.h"
#include "core/settings.h"
#include "effects/cloud.h"
#include "gfx/resources.h"
#include "match/checksum.h"
#include "match/controls.h"
#include "match/frameloop.h"
#include "match/match.h"
#include "match/scoreboard.h"
#include "modes/chickenmode.h"
#include "modes/mode.h"
#include "player/player.h"
#include "player/steermemory.h"
#include "support/matchfixture.h"

#include <gtest/gtest.h>

namespace {

// The key cases hold slot 4's keypad keys themselves: the mouse is off unless a case
// turns it on.
class ControlsTest : public CMatchFixture {
  protected:
    // With mouse control on, readcontrols() rewrites slot 4's keypad entries from the mouse, so a
    // keypad key set by hand would be released before it was read.
    void SetUp() override {
        CMatchFixture::SetUp();
        mousecontrol = false;
    }
};

// Slots count from 0 here but from 1 in the case texts: "slot 4" is slotbits(3, ...), shifted up
// by three times CONTROL_BITS. The bits are not masked, so a value wider than CONTROL_BITS would
// spill into the next slot.
CFrameControls slotbits(int slot, unsigned bits) {
    return static_cast<CFrameControls>(bits << (CONTROL_BITS * slot));
}

} // namespace

// All four players are added because, in a local match, a slot without a player records nothing.
TEST_F(ControlsTest, TheKeysOfEachSlotMakeTheRecord) {
    for (int slot = 0; slot < 4; slot++)
        addplayer(100.0f + 100.0f * slot, 300.0f);
    struct Case {
        const char* what;
        SDLKey key;
        CFrameControls record;
    } cases[] = {
        {"slot 1 left", SDLK_LEFT, slotbits(0, CONTROL_LEFT)},
        {"slot 1 jump", SDLK_UP, slotbits(0, CONTROL_JUMP)},
        {"slot 2 right", SDLK_d, slotbits(1, CONTROL_RIGHT)},
        {"slot 3 jump", SDLK_u, slotbits(2, CONTROL_JUMP)},
        {"slot 4 left (keypad 1)", SDLK_KP1, slotbits(3, CONTROL_LEFT)},
        {"slot 4 right (keypad 3)", SDLK_KP3, slotbits(3, CONTROL_RIGHT)},
        {"a key of no slot", SDLK_SPACE, 0},
    };
    for (const Case& c : cases) {
        // Only one key is down per case, and the whole record is compared, so a key that also
        // reached another slot would fail.
        memset(keys, 0, sizeof keys);
        keys[c.key] = 1;
        EXPECT_EQ(readcontrols(), c.record) << c.what;
    }
    // The mouse sets slot 4's keypad keys before the record is made.
    memset(keys, 0, sizeof keys);
    // Both buttons together mean jump alone: neither the left nor the right bit may show in the
    // record.
    mousetokeypad(SDL_BUTTON(SDL_BUTTON_LEFT) | SDL_BUTTON(SDL_BUTTON_RIGHT));
    EXPECT_EQ(readcontrols(), slotbits(3, CONTROL_JUMP));
}

TEST_F(ControlsTest, WithMouseControlTheReaderTakesSlotFourFromTheMouse) {
    for (int slot = 0; slot < 4; slot++)
        addplayer(100.0f + 100.0f * slot, 300.0f);
    // No button is down on the dummy video driver, so the mouse releases the keypad keys
    // it stands in for, for a local match and for a machine playing slot 4 online alike.
    const CFrameControls slot4 = slotbits(3, CONTROL_ALL);
    // A null mask asks for the local reading, by each player's own keys; a mask asks for the
    // online one, by key sets.
    const CFrameControls* owners[] = {nullptr, &slot4};
    for (const CFrameControls* owned : owners) {
        SCOPED_TRACE(owned ? "online, slot 4 owned" : "local match");
        memset(keys, 0, sizeof keys);
        keys[SDLK_KP1] = keys[SDLK_KP5] = 1; // slot 4's left and jump
        keys[SDLK_LEFT] = 1;                 // slot 1's left, key set 1
        mousecontrol = false;
        // The reading without the mouse has to come first, because the one with it clears KP1 and
        // KP5 in the shared array.
        const CFrameControls keyed = readcontrols(owned);
        mousecontrol = true;
        const CFrameControls moused = readcontrols(owned);
        if (!owned) {
            EXPECT_EQ(keyed, slotbits(0, CONTROL_LEFT) | slotbits(3, CONTROL_LEFT | CONTROL_JUMP));
            EXPECT_EQ(moused, slotbits(0, CONTROL_LEFT));
        } else {
            // Slot 4 online plays with key set 1, which the mouse does not touch.
            EXPECT_EQ(keyed, slotbits(3, CONTROL_LEFT));
            EXPECT_EQ(moused, slotbits(3, CONTROL_LEFT));
        }
        // The keypad entries are released in the online pass too, although slot 4 is then played
        // from the arrow keys.
        EXPECT_EQ(keys[SDLK_KP1], 0);
        EXPECT_EQ(keys[SDLK_KP5], 0);
    }
}

TEST_F(ControlsTest, TheRecordFollowsThePlayersOwnKeys) {
    CPlayer* a = addplayer(100, 300);
    a->keyleft = SDLK_j; // rebound on the key page
    memset(keys, 0, sizeof keys);
    keys[SDLK_j] = 1;
    EXPECT_EQ(readcontrols(), slotbits(0, CONTROL_LEFT)) << "the rebound key";
    memset(keys, 0, sizeof keys);
    keys[SDLK_LEFT] = 1;
    EXPECT_EQ(readcontrols(), 0) << "the slot's old key";
    // D is slot 2's right key, but only slot 1 has a player here. The left arrow is still held as
    // well and still counts for nothing.
    keys[SDLK_d] = 1;
    EXPECT_EQ(readcontrols(), 0) << "a slot with no player records nothing";
}

TEST_F(ControlsTest, PlayersInASimulatedFrameReadOnlyTheRecord) {
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(400, 300);
    keys[SDLK_LEFT] = 1; // slot 1's left key is held, but the record says right
    keys[SDLK_a] = 1;
    simulateframe(slotbits(0, CONTROL_RIGHT));
    EXPECT_EQ(a->inputdir, 1);
    EXPECT_EQ(b->inputdir, 0) << "slot 2's held key is not in the record";
    EXPECT_EQ(framecontrols, nullptr) << "outside a frame the players read their keys again";
    // With no record set, the same player now obeys the held left arrow, so the direction flips
    // from 1 to -1.
    a->move();
    EXPECT_EQ(a->inputdir, -1);

    // The stomp's high bounce follows the record's jump, not the key.
    memset(keys, 0, sizeof keys);
    b->x = a->x;
    b->y = 300, b->oldy = 300, b->inair = false;
    a->velx = 0, b->velx = 0;
    abovevictim(a, b);
    const CFrameControls jump = slotbits(0, CONTROL_JUMP);
    // stomp() is called here outside a simulated frame, so the record is put in place by hand. It
    // points at a local and must be reset to null before that local goes away.
    framecontrols = &jump;
    ASSERT_TRUE(a->stomp(b));
    framecontrols = nullptr;
    EXPECT_FLOAT_EQ(a->vely, -9.0f);
}

TEST_F(ControlsTest, EverySimulatedFrameIsCountedAndToldToTheRecorder) {
    // Static so that the lambda below can reach it without a capture. It therefore outlives the
    // test and is cleared first.
    static std::vector<CFrameControls> told;
    told.clear();
    addplayer(100, 300);
    keys[SDLK_RIGHT] = 1;
    controlrecorder = [](CFrameControls c) { told.push_back(c); };
    const uint32_t before = gatheredrecords;
    matchupdate(); // a local frame: the keys
    struct CDemoLike : CFrameSource {
        CFrameControls controls() override { return slotbits(2, CONTROL_LEFT); }
    } demolike;
    // The right arrow is still held, yet the record told must be slot 3's left, which comes from
    // the overridden controls().
    EXPECT_TRUE(demolike.step()); // another source's record, not the keys
    controlrecorder = nullptr;
    // The counter is compared as a difference, so frames counted before this test do not matter.
    EXPECT_EQ(gatheredrecords - before, 2u);
    EXPECT_EQ(told,
              (std::vector<CFrameControls>{slotbits(0, CONTROL_RIGHT), slotbits(2, CONTROL_LEFT)}));
}

TEST_F(ControlsTest, TheChecksumSeesEveryPartOfTheMatch) {
    CModeChicken chicken;
    currentmode = &chicken;
    CPlayer* a = addplayer(100, 300);
    CPlayer* b = addplayer(300, 300);
    chicken.init();
    // The generator's state is part of the checksum. Seeding after init() fixes it at a known
    // point that the same seed can restore later.
    seedrandom(3);
    const uint64_t base = matchchecksum();
    EXPECT_EQ(matchchecksum(), base) << "reading it changes nothing";
    // Each change is paired with an undo that must restore the starting value exactly. The x case
    // is the finest: 100.00001f is the very next float above 100, about 0.0000076 away, so a
    // checksum over rounded positions would miss it.
    struct Case {
        const char* what;
        void (*change)(CPlayer* a, CPlayer* b, CModeChicken& m);
        void (*undo)(CPlayer* a, CPlayer* b, CModeChicken& m);
    } cases[] = {
        {"the computer players' steering",
         [](CPlayer*, CPlayer*, CModeChicken&) { smartcpu = true; },
         [](CPlayer*, CPlayer*, CModeChicken&) { smartcpu = false; }},
        {"a player's x by a tiny step",
         [](CPlayer* a, CPlayer*, CModeChicken&) { a->x = 100.00001f; },
         [](CPlayer* a, CPlayer*, CModeChicken&) { a->x = 100.0f; }},
        {"a jump latch", [](CPlayer*, CPlayer* b, CModeChicken&) { b->jumplatch = !b->jumplatch; },
         [](CPlayer*, CPlayer* b, CModeChicken&) { b->jumplatch = !b->jumplatch; }},
        {"the animation timer", [](CPlayer* a, CPlayer*, CModeChicken&) { a->animtimer = 3; },
         [](CPlayer* a, CPlayer*, CModeChicken&) { a->animtimer = 0; }},
        {"the chicken", [](CPlayer*, CPlayer* b, CModeChicken& m) { m.chicken = b; },
         [](CPlayer*, CPlayer*, CModeChicken& m) { m.chicken = nullptr; }},
        {"the bounce", [](CPlayer*, CPlayer*, CModeChicken&) { bounceheight = 2.0f; },
         [](CPlayer*, CPlayer*, CModeChicken&) { bounceheight = 0.0f; }},
        {"a score", [](CPlayer*, CPlayer*, CModeChicken&) { scores[1].score = 5; },
         [](CPlayer*, CPlayer*, CModeChicken&) { scores[1].score = 0; }},
        {"the highlight", [](CPlayer*, CPlayer*, CModeChicken&) { topscore = 2; },
         [](CPlayer*, CPlayer*, CModeChicken&) { topscore = 1; }},
        {"the winner-text countdown", [](CPlayer*, CPlayer*, CModeChicken&) { winnertimer++; },
         [](CPlayer*, CPlayer*, CModeChicken&) { winnertimer--; }},
        {"the slots swapped in the list",
         [](CPlayer* a, CPlayer* b, CModeChicken&) { players.list[0] = b, players.list[1] = a; },
         [](CPlayer* a, CPlayer* b, CModeChicken&) { players.list[0] = a, players.list[1] = b; }},
    };
    for (const Case& c : cases) {
        c.change(a, b, chicken);
        EXPECT_NE(matchchecksum(), base) << c.what;
        c.undo(a, b, chicken);
        // Getting back to base shows that the undo was complete, so the next case starts clean and
        // its difference is its own.
        EXPECT_EQ(matchchecksum(), base) << "after undoing " << c.what;
    }
    randomnumber();
    EXPECT_NE(matchchecksum(), base) << "a number drawn from the generator";
    // Reseeding takes back the number just drawn, so that it does not account for the next
    // difference.
    seedrandom(3);
    eyecandy.add(new CEyecandyCloud(&spr_cloud[0], 10.0f, 20.0f, 1.0f));
    const uint64_t withcloud = matchchecksum();
    EXPECT_NE(withcloud, base) << "an effect";
    // The cast relies on the cloud added above being the first entry in the effects list.
    static_cast<CEyecandyCloud*>(eyecandy.list[0])->velx = -1.0f;
    EXPECT_NE(matchchecksum(), withcloud) << "an effect's field";
    // The chicken mode is a local of this test, so currentmode must stop pointing at it before it
    // is destroyed.
    currentmode = &nolimit;
}

TEST_F(ControlsTest, AnOnlineMachinePlaysItsOwnSlotsWithItsFirstKeySets) {
    const CFrameControls all = CONTROL_ALL;
    // Owned slots take the key sets in ascending order, whatever their own numbers. With slots 2
    // and 4 owned, set 1's jump goes to slot 2, set 2's left and right go to slot 4, and sets 3
    // and 4 are dropped. A set is cut to CONTROL_ALL before it is shifted, so 0xff for slot 1
    // leaves slot 2 empty.
    const struct Row {
        const char* shows;
        CFrameControls owned;
        uint8_t sets[4];
        CFrameControls expected;
    } rows[] = {
        {"slot 1 alone takes set 1",
         slotbits(0, all),
         {CONTROL_LEFT, CONTROL_JUMP, 0, 0},
         slotbits(0, CONTROL_LEFT)},
        {"slot 3 alone takes set 1, not set 3",
         slotbits(2, all),
         {CONTROL_RIGHT, 0, CONTROL_JUMP, 0},
         slotbits(2, CONTROL_RIGHT)},
        {"slots 2 and 4 take sets 1 and 2",
         static_cast<CFrameControls>(slotbits(1, all) | slotbits(3, all)),
         {CONTROL_JUMP, CONTROL_LEFT | CONTROL_RIGHT, CONTROL_JUMP, CONTROL_JUMP},
         static_cast<CFrameControls>(slotbits(1, CONTROL_JUMP) |
                                     slotbits(3, CONTROL_LEFT | CONTROL_RIGHT))},
        {"no slots owned, nothing sent",
         0,
         {CONTROL_ALL, CONTROL_ALL, CONTROL_ALL, CONTROL_ALL},
         0},
        {"stray bits of a set stay in their slot",
         slotbits(0, all),
         {0xff, 0, 0, 0},
         slotbits(0, CONTROL_ALL)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(movetoslots(row.owned, row.sets), row.expected) << row.shows;
}

TEST_F(ControlsTest, AnOnlineMachineReadsItsKeySetsWhateverSlotsItOwns) {
    // Slot 4 is this machine's only slot: the arrow keys (key set 1) play it, the
    // keypad (slot 4's own keys) does not, and no player needs to exist for it.
    const CFrameControls owned = slotbits(3, CONTROL_ALL);
    keys[SDLK_LEFT] = 1;
    keys[SDLK_UP] = 1;
    EXPECT_EQ(readcontrols(&owned), slotbits(3, CONTROL_LEFT | CONTROL_JUMP));
    memset(keys, 0, sizeof keys);
    keys[SDLK_KP3] = 1;
    EXPECT_EQ(readcontrols(&owned), 0);
    // Owning slots 1 and 2 is the couch's own layout: the a/d/w keys drive slot 2.
    keys[SDLK_d] = 1;
    // Slot 1's part of the mask needs no shift. D belongs to key set 2, which goes to the second
    // owned slot, here slot 2; the keypad 3 still held from above adds nothing.
    const CFrameControls couch =
        static_cast<CFrameControls>(CONTROL_ALL | slotbits(1, CONTROL_ALL));
    EXPECT_EQ(readcontrols(&couch), slotbits(1, CONTROL_RIGHT));
}
