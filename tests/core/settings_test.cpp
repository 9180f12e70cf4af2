// The table of settings: every write held in range, the start values, and the volume
// reaching the sound layer from its one owner.

#include "core/settings.h"
#include "platform/fsound.h"
#include "shell/startup.h"
#include "support/testsupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The settings are globals shared by the whole test program, so the start values go in before a
// test and again after it; a test may leave anything behind.
class Settings : public testing::Test {
  protected:
    void SetUp() override {
        testvideo(); // the dummy drivers, the sound device's too
        setdefaults();
        // The mode objects have to exist while a test runs: the range test reads gamemodes[] and
        // compares currentmode with one of its entries.
        creategamemodes();
    }
    void TearDown() override {
        deletegamemodes();
        setdefaults();
    }
};

TEST_F(Settings, WritesStayInRangeAndStepsStopAtTheEnds) {
    struct Row {
        const char* shows;
        int id;
        int asked; // given to setsetting, or the steps taken when stepping
        bool step;
        int expected;
    } rows[] = {
        {"the volume is no louder than full", SET_VOLUME, 250, false, 100},
        {"the volume is no quieter than silence", SET_VOLUME, -40, false, 0},
        {"twelve steps down from full end in silence", SET_VOLUME, -12, true, 0},
        {"a step up from full stays full", SET_VOLUME, 1, true, 100},
        {"no fewer than two players", SET_PLAYERS, 0, false, 2},
        {"no more than four players", SET_PLAYERS, 9, false, 4},
        {"no more than four computers", SET_COMPUTERS, 7, true, 4},
        {"a mode past the last is the last", SET_MODE, 99, false, NUM_GAMEMODES - 1},
        {"an on/off setting given 7 is on", SET_MARKERS, 7, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shows);
        // Each row begins from the start values, so the step up from full really begins at 100 and
        // not at what the row before left.
        setdefaults();
        if (r.step) {
            // The sign of asked is the direction and its size the number of steps: -12 makes
            // twelve calls with -1. Volume moves by 10 a step, as 30 to 20 in the mixer test
            // shows, so ten calls reach 0 and the last two must change nothing.
            const int direction = r.asked < 0 ? -1 : 1;
            for (int i = 0; i < r.asked * direction; i++)
                stepsetting(r.id, direction);
        } else {
            setsetting(r.id, r.asked);
        }
        EXPECT_EQ(settingvalue(r.id), r.expected);
    }
    // The markers row has run setdefaults() since the mode was set to its last entry, so this
    // check also needs the start values to leave the mode there.
    EXPECT_EQ(currentmode, gamemodes[NUM_GAMEMODES - 1]) << "the mode pointer follows its index";
}

TEST_F(Settings, OnOffSettingsFlipEitherWayAndSayTheirWords) {
    EXPECT_FALSE(smartcpu);
    EXPECT_STREQ(settingword(SET_COMPUTER, settingvalue(SET_COMPUTER)), "classic");
    // A number stops at its ends, but an on/off setting flips whichever way it is stepped: -1 from
    // off gives on, and +1 from on gives off again.
    stepsetting(SET_COMPUTER, -1);
    EXPECT_TRUE(smartcpu);
    EXPECT_STREQ(settingword(SET_COMPUTER, settingvalue(SET_COMPUTER)), "smart");
    stepsetting(SET_COMPUTER, 1);
    EXPECT_FALSE(smartcpu);
    EXPECT_STREQ(settingword(SET_SOUND, 0), "off");
    EXPECT_EQ(settingword(SET_VOLUME, 50), nullptr) << "a number has digits, not words";
}

TEST_F(Settings, DefaultsPutEveryStartedSettingBack) {
    // Each setting with a start value is first moved to a bound that differs from it: to hi when
    // it starts at lo, otherwise to lo. One left at its start would pass the check below even if
    // setdefaults() skipped it.
    for (int id = 0; id < SET_COUNT; id++)
        if (settingtable[id].start != SETTING_NOSTART)
            setsetting(id, settingtable[id].start == settingtable[id].lo ? settingtable[id].hi
                                                                         : settingtable[id].lo);
    setdefaults();
    for (int id = 0; id < SET_COUNT; id++) {
        SCOPED_TRACE(settingtable[id].key);
        if (settingtable[id].start != SETTING_NOSTART) {
            EXPECT_EQ(settingvalue(id), settingtable[id].start);
        }
    }
    // The loop above takes its expected values from the table itself, so a wrong start there would
    // pass; these literal values catch it.
    EXPECT_EQ(numplayers, 2);
    EXPECT_EQ(volume, 100);
    EXPECT_TRUE(soundon);
    EXPECT_TRUE(mousecontrol);
}

TEST_F(Settings, EachKeyNamesOneRowAndEachRowItsStorage) {
    std::set<std::string> keys;
    for (int id = 0; id < SET_COUNT; id++) {
        const CSetting& row = settingtable[id];
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(keys.insert(row.key).second) << "two rows with one key";
        // Three types keep a value: an on/off row through flag, a number or choice row through
        // number. A row of another type must have both pointers null.
        const bool stored =
            row.type == SETTING_ONOFF || row.type == SETTING_NUMBER || row.type == SETTING_CHOICE;
        EXPECT_EQ(row.flag != nullptr, row.type == SETTING_ONOFF);
        EXPECT_EQ(row.number != nullptr, stored && row.type != SETTING_ONOFF);
        if (row.type != SETTING_NUMBER && stored) {
            EXPECT_NE(row.names, nullptr);
        }
        if (stored) {
            EXPECT_GT(row.step, 0);
        }
    }
}

// The mixer's loudness is the setting's, applied whenever it changes and again by the
// start values after the mixer opened (a mixer opens at full loudness).
TEST_F(Settings, TheMixerPlaysAtTheVolumeSetting) {
    setsetting(SET_VOLUME, 30); // before the mixer opens: nothing to tell yet
    ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();
    // A volume of -1 only asks: Mix_Volume then changes nothing and returns the average over all
    // channels.
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME) << "a mixer opens at full loudness";
    setsetting(SET_VOLUME, 100);
    Mix_Volume(-1, 5); // the mixer out of step with the setting
    // The setting is already 100, so no value changes here; a setdefaults() that told the mixer
    // only about changes would leave it at 5.
    setdefaults();
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME) << "the start values tell the mixer anyway";
    setsetting(SET_VOLUME, 30);
    // Multiplying before dividing matters in integers: with MIX_MAX_VOLUME at 128 this is 3840 /
    // 100 = 38, and 20 gives 25, while 30 / 100 first would be 0.
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME * 30 / 100);
    stepsetting(SET_VOLUME, -1);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME * 20 / 100);
    setsetting(SET_VOLUME, 1000);
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
    setsetting(SET_VOLUME, 0);
    EXPECT_EQ(Mix_Volume(-1, -1), 0);
    setdefaults();
    EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
    FSOUND_Close();
}

} // namespace
