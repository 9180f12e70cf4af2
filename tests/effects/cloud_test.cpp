// Clouds: the wrapped second copy at either screen edge and the position series while
// a cloud straddles an edge.

#include "core/bounce.h"
#include "effectfixture.h"
#include "effects/cloud.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A cloud 100 wide at 600 covers 600 to 639, and its copy at 600 - 640 = -40 shows as 0 to 59. At
// 540 it ends exactly at 640, so no copy is needed.
TEST(Cloud, DrawsTheWrappedPartAtTheOtherEdge) {
    struct Case {
        const char* what;
        float x;
        Uint16 yoffset;
        const char* spans; // white columns of the cloud's top row
        int lastx, lastw;  // the clipped rectangle of the last draw
    };
    const Case cases[] = {
        {"inside", 200.0f, 0, "[200,299]", 200, 100},
        {"over the right edge", 600.0f, 0, "[0,59] [600,639]", 0, 60},
        {"over the left edge", -30.0f, 0, "[0,69] [610,639]", 610, 30},
        {"touching the right edge: drawn once", 540.0f, 0, "[540,639]", 540, 100},
        {"fraction truncated, bounced down", 600.7f, 9, "[0,59] [600,639]", 0, 60},
    };
    CSprite sprite;
    makesprite(sprite, 100, 20);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // yoffset is shared by all drawing, so it is set for each row and put back to 0 at the end
        // for the tests that follow.
        yoffset = k.yoffset;
        clearscreen();
        CEyecandyCloud cloud(&sprite, k.x, 50.5f, 1.0f);
        EXPECT_EQ(cloud.w, 100);
        cloud.draw();
        EXPECT_EQ(whitespans(50 + k.yoffset), k.spans);
        EXPECT_EQ(whitespans(49 + k.yoffset), "");
        EXPECT_EQ(sprite.rect.x, k.lastx);
        EXPECT_EQ(sprite.rect.w, k.lastw);
        EXPECT_EQ(sprite.rect.y, 50 + k.yoffset);
    }
    yoffset = 0;
}

// Past an edge, x moves by 640 and is rounded down: 545.5 + 1 = 546.5 becomes -94, and 0.5 - 1 =
// -0.5 becomes 639. The next step passes the other edge and moves it back. Both positions look the
// same, because draw adds the copy 640 away. The values are exact in binary, so EXPECT_EQ is fit
// for these floats.
TEST(Cloud, UpdateFlipsBetweenTheTwoPositionsOfAnEdge) {
    struct Case {
        const char* what;
        float x, velx;
        std::vector<float> series; // x after each update
    };
    const Case cases[] = {
        {"moving right over the right edge", 545.0f, 1.0f, {-94.0f, 547.0f, -92.0f, 549.0f}},
        {"a wrap drops the fraction", 545.5f, 1.0f, {-94.0f, 547.0f}},
        {"moving left over the left edge", 0.5f, -1.0f, {639.0f, -2.0f, 637.0f}},
        {"inside nothing wraps", 100.25f, 2.5f, {102.75f, 105.25f}},
        {"right edge at 640 stays", 539.0f, 1.0f, {540.0f, -99.0f}},
    };
    CSprite sprite;
    makesprite(sprite, 100, 20);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CEyecandyCloud cloud(&sprite, k.x, 10.0f, k.velx);
        for (size_t i = 0; i < k.series.size(); i++) {
            cloud.update();
            EXPECT_EQ(cloud.x, k.series[i]) << "update " << i + 1;
        }
        EXPECT_EQ(cloud.y, 10.0f);
    }
}

} // namespace
