// Drawing an online match's frame: its state was stepped without a screen (the
// rollback core may simulate a frame several times), so the picture must change nothing.

#include "core/settings.h"
#include "gfx/resources.h"
#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/snapshot.h"
#include "support/headlessmatch.h"
#include "support/matchfixture.h"
#include "support/matchrun.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

class OnlineDrawTest : public CHeadlessMatchTest {};

TEST_F(OnlineDrawTest, DrawingASteppedFrameLeavesTheMatchAsItWas) {
    loadfixturefonts();
    usestandinpictures();
    showfps = true; // the frame-rate line too
    loadshippedlevel(shippedlevels()[1]);
    std::unique_ptr<CMode> mode = makemode("chicken");

    startmatch(mode.get(), 2, 23);
    int changedbymatchdraw = 0;
    for (uint32_t f = 0; f < 1500; f++) {
        stepframe(madeupcontrols(5, FRAMECONTROLS_MASK, f));
        const uint64_t stepped = matchchecksum();
        drawmatchstate(0);
        ASSERT_EQ(matchchecksum(), stepped) << "frame " << f;
        drawmatchstate(0); // a frame waited out is drawn again
        ASSERT_EQ(matchchecksum(), stepped) << "frame " << f << ", drawn twice";
        // The ordinary drawing would advance the running images a second time.
        CMatchSnapshot before;
        before.save();
        matchdraw(0);
        if (matchchecksum() != stepped) changedbymatchdraw++;
        before.restore();
    }
    EXPECT_GT(changedbymatchdraw, 0) << "the check above could not have failed";
    showfps = false;
}

} // namespace
