/*
 * Steps each mode that has a limit through its cycle and checks the value and the menu text, using
 * fresh objects and no match.
 */
#include "modes/chickenmode.h"
#include "modes/fragmode.h"
#include "modes/livesmode.h"
#include "modes/timemode.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ModeMenuTest, MenuTextAndLimitCycleOfEveryMode) {
    CModeFrag frag;
    CModeTime time;
    CModeLives lives;
    CModeChicken chicken;
    struct Case {
        const char* what;
        CMode* mode;
        // CMode is used for the calls, but each limit belongs to the derived class, so the table
        // carries a pointer to it.
        int32_t* limit;
        const char* text;           // at creation
        // The lists run up to or past the wrap. Frag goes from 100 back to 20 and on to 40;
        // chicken starts at 4000 but goes from 10000 to 1000.
        std::vector<int32_t> cycle; // limits after each cyclelimit
        const char* textaftercycle; // after the first cyclelimit
    } cases[] = {
        {"frag", &frag, &frag.limit, "fraglimit 20", {40, 60, 80, 100, 20, 40}, "fraglimit 40"},
        {"time",
         &time,
         &time.limit,
         "timelimit 30 seconds",
         {60, 90, 120, 150, 180, 210, 240, 30},
         "timelimit 60 seconds"},
        {"lives",
         &lives,
         &lives.limit,
         "Bopfray Classic 10",
         {20, 30, 40, 50, 10},
         "Bopfray Classic 20"},
        {"chicken wraps to the step, not to 4000",
         &chicken,
         &chicken.limit,
         "GetTheChicken 4000",
         {5000, 6000, 7000, 8000, 9000, 10000, 1000, 2000},
         "GetTheChicken 5000"},
    };
    for (const Case& c : cases) {
        char buffer[MODE_TEXTSIZE];
        EXPECT_STREQ(c.mode->menutext(buffer), c.text) << c.what;
        for (size_t i = 0; i < c.cycle.size(); i++) {
            c.mode->cyclelimit();
            EXPECT_EQ(*c.limit, c.cycle[i]) << c.what << " after " << i + 1 << " cycles";
            if (i == 0) {
                EXPECT_STREQ(c.mode->menutext(buffer), c.textaftercycle) << c.what;
            }
        }
    }
}
