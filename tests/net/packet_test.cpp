// The packet format: every kind comes back as it was written, and anything else is
// refused by the parser, which never reads past the bytes it was given.

#include "net/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

CPacket inputpacket() {
    CPacket p;
    p.kind = PACKET_INPUT;
    p.sequence = 77;
    p.input.from = 1;
    p.input.frame = 1234;
    p.input.advantage = -2;
    p.input.ack = 1230;
    p.input.first = 1225;
    p.input.count = 3;
    p.input.inputs[0] = 0x038;
    p.input.inputs[1] = 0x008;
    p.input.inputs[2] = 0xe38;
    return p;
}

CPacket welcomepacket() {
    CPacket p;
    p.kind = PACKET_WELCOME;
    p.peerindex = 1;
    p.peers = 2;
    p.delay = 2;
    p.owned[0] = 0x1c7;
    p.owned[1] = 0xe38;
    p.seed = 0xdeadbeef;
    p.levelhash = 0x0123456789abcdefull;
    return p;
}

CPacket hellopacket() {
    CPacket p;
    p.kind = PACKET_HELLO;
    strcpy(p.version, "1.10");
    p.levelhash = 42;
    return p;
}

TEST(PacketTest, EveryKindComesBack) {
    CPacket refuse;
    refuse.kind = PACKET_REFUSE;
    refuse.reason = REFUSE_LEVEL;
    for (const CPacket& p : {inputpacket(), welcomepacket(), hellopacket(), refuse}) {
        const std::vector<uint8_t> bytes = encodepacket(p);
        ASSERT_LE(bytes.size(), static_cast<size_t>(PACKET_MAX));
        CPacket q;
        ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), &q), PARSE_OK) << "kind " << p.kind;
        EXPECT_EQ(encodepacket(q), bytes);
        EXPECT_EQ(q.kind, p.kind);
    }
    CPacket q;
    const std::vector<uint8_t> bytes = encodepacket(inputpacket());
    ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), &q), PARSE_OK);
    EXPECT_EQ(q.sequence, 77u);
    EXPECT_EQ(q.input.advantage, -2);
    EXPECT_EQ(q.input.first, 1225u);
    EXPECT_EQ(q.input.inputs[2], 0xe38);
    const std::vector<uint8_t> w = encodepacket(welcomepacket());
    ASSERT_EQ(parsepacket(w.data(), w.size(), &q), PARSE_OK);
    EXPECT_EQ(q.seed, 0xdeadbeefu);
    EXPECT_EQ(q.levelhash, 0x0123456789abcdefull);
    EXPECT_EQ(q.owned[1], 0xe38);
}

TEST(PacketTest, BrokenPacketsAreRefused) {
    struct Case {
        const char* what;
        CPacket (*make)();
        std::function<void(std::vector<uint8_t>&)> spoil;
        CParseResult expected;
    };
    const Case cases[] = {
        {"empty", inputpacket, [](std::vector<uint8_t>& b) { b.clear(); }, PARSE_MALFORMED},
        {"wrong magic", inputpacket, [](std::vector<uint8_t>& b) { b[1] = 'X'; }, PARSE_MALFORMED},
        {"unknown kind", inputpacket, [](std::vector<uint8_t>& b) { b[2] = 9; }, PARSE_MALFORMED},
        {"cut short", inputpacket, [](std::vector<uint8_t>& b) { b.pop_back(); }, PARSE_MALFORMED},
        {"a byte too many", hellopacket, [](std::vector<uint8_t>& b) { b.push_back(0); },
         PARSE_MALFORMED},
        {"larger than any packet", inputpacket,
         [](std::vector<uint8_t>& b) { b.resize(PACKET_MAX + 1); }, PARSE_OVERSIZED},
        {"count past the limit", inputpacket,
         [](std::vector<uint8_t>& b) {
             b[8] = ROLLBACK_SEND + 1;
             b.resize(25 + 2 * (ROLLBACK_SEND + 1));
         },
         PARSE_MALFORMED},
        {"count larger than the controls sent", inputpacket,
         [](std::vector<uint8_t>& b) { b[8] = 4; }, PARSE_MALFORMED},
        {"sender past the last peer", inputpacket,
         [](std::vector<uint8_t>& b) { b[7] = ROLLBACK_PEERS; }, PARSE_MALFORMED},
        {"controls beyond the four slots", inputpacket,
         [](std::vector<uint8_t>& b) { b[26] = 0x10; }, PARSE_MALFORMED},
        {"a version with a control character", hellopacket,
         [](std::vector<uint8_t>& b) { b[4] = '\n'; }, PARSE_MALFORMED},
        {"a version with bytes after its end", hellopacket,
         [](std::vector<uint8_t>& b) { b[10] = 'x'; }, PARSE_MALFORMED},
        {"a slot given to two peers", welcomepacket, [](std::vector<uint8_t>& b) { b[9] = 0x01; },
         PARSE_MALFORMED},
        {"slots for a peer not in the match", welcomepacket,
         [](std::vector<uint8_t>& b) { b[11] = 0x01; }, PARSE_MALFORMED},
        {"the joiner told it is the host", welcomepacket, [](std::vector<uint8_t>& b) { b[3] = 0; },
         PARSE_MALFORMED},
        {"an input delay past 3", welcomepacket, [](std::vector<uint8_t>& b) { b[5] = 4; },
         PARSE_MALFORMED},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = encodepacket(c.make());
        c.spoil(bytes);
        // A copy of exactly that size, so a read past its end is caught by the sanitizer.
        std::vector<uint8_t> exact(bytes);
        CPacket out;
        out.kind = -5;
        EXPECT_EQ(parsepacket(exact.data(), exact.size(), &out), c.expected) << c.what;
        EXPECT_EQ(out.kind, -5) << c.what << ": a refused packet leaves the output alone";
    }
    EXPECT_EQ(parsepacket(nullptr, 0, nullptr), PARSE_MALFORMED);
}

// The input packets of one connection: its own controls only, each sequence number once
// and rising; the rest counted by cause.
TEST(PacketTest, InputsAreAdmittedOncePerSequence) {
    struct Step {
        int32_t from;
        uint32_t sequence;
        bool admitted;
    };
    const Step steps[] = {
        {1, 5, true},  {1, 6, true},  {1, 6, false}, // the same packet again
        {1, 4, false},                               // an old one, late or replayed
        {0, 9, false},                               // in the other peer's name
        {1, 9, true},  {1, 12, true}, {1, 10, false},
    };
    uint32_t last = 0;
    CPacketCounts counts;
    for (const Step& s : steps) {
        CPacket p = inputpacket();
        p.input.from = s.from;
        p.sequence = s.sequence;
        EXPECT_EQ(admitinput(p, 1, &last, &counts), s.admitted)
            << "from " << s.from << ", sequence " << s.sequence;
    }
    EXPECT_EQ(last, 12u);
    EXPECT_EQ(counts.replayed, 3u);
    EXPECT_EQ(counts.unknown, 1u);
    CPacket hello = hellopacket();
    EXPECT_FALSE(admitinput(hello, 1, &last, &counts));
    EXPECT_EQ(counts.unknown, 2u);
}

} // namespace
