// Little-endian numbers: written least significant byte first, read back the same, and a
// read past the end gives 0 and marks the reader cut for good, without moving it on.

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BytesTest, NumbersComeBackInTheirOrder) {
    std::vector<uint8_t> out = {0xaa}; // what was there stays
    CByteWriter w{&out};
    w.u8(0x1ff); // only the low byte
    w.u16(0xbeef);
    w.u32(0x01020304);
    w.u64(0x1122334455667788ull);
    w.raw("ok", 2);
    const std::vector<uint8_t> expected = {0xaa, 0xff, 0xef, 0xbe, 0x04, 0x03, 0x02, 0x01, 0x88,
                                           0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 'o',  'k'};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(getle(out.data() + 4, 4), 0x01020304u);

    CByteReader r{out.data(), out.size(), 1};
    EXPECT_EQ(r.u8(), 0xffu);
    EXPECT_EQ(r.u16(), 0xbeefu);
    EXPECT_EQ(r.u32(), 0x01020304u);
    EXPECT_EQ(r.u64(), 0x1122334455667788ull);
    char text[3] = {};
    r.raw(text, 2);
    EXPECT_STREQ(text, "ok");
    EXPECT_FALSE(r.cut);
    EXPECT_EQ(r.pos, out.size());
}

TEST(BytesTest, AReadPastTheEndIsCutForGood) {
    const uint8_t three[] = {1, 2, 3};
    CByteReader r{three, sizeof three};
    EXPECT_EQ(r.u16(), 0x0201u);
    EXPECT_EQ(r.u16(), 0u) << "one byte left is no 16-bit number";
    EXPECT_TRUE(r.cut);
    EXPECT_EQ(r.pos, 2u) << "a cut read does not move on";
    EXPECT_EQ(r.u8(), 0u) << "the byte left is not read once cut";
    EXPECT_EQ(r.take(0), nullptr);
    char out[2] = {'x', 'y'};
    r.raw(out, 1);
    EXPECT_EQ(out[0], 'x') << "a cut copy leaves its output alone";

    CByteReader s{three, sizeof three};
    EXPECT_TRUE(s.has(3));
    EXPECT_EQ(s.pos, 0u) << "asking moves nothing";
    EXPECT_EQ(s.take(3), three);
    EXPECT_FALSE(s.has(1));
    EXPECT_TRUE(s.cut);
}

} // namespace
