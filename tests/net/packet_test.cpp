// The packet format: every kind comes back as it was written, and anything else is
// refused by the parser, which never reads past the bytes it was given.

#include "net/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

CPacket inputpacket() {
    CPacket p;
    p.kind = PACKET_INPUT;
    p.sequence = 77;
    p.input.from = 1;
    p.to = 2;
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
    p.peerindex = 2;
    p.machines = 3;
    return p;
}

CPacket hellopacket() {
    CPacket p;
    p.kind = PACKET_HELLO;
    strcpy(p.version, "1.10");
    return p;
}

CPacket startpacket() {
    CPacket p;
    p.kind = PACKET_START;
    p.round = 3;
    p.peerindex = 1;
    COnlineTerms& t = p.terms;
    t.peers = 2;
    t.delay = 2;
    t.droppedtocomputer = false;
    t.owned[0] = 0x1c7;
    t.owned[1] = 0xe38;
    t.owned[2] = t.owned[3] = 0;
    CMatchSettings& h = t.header;
    memset(h.gameversion, 0, sizeof h.gameversion);
    strcpy(h.gameversion, "1.10");
    h.numplayers = 4;
    h.numcpus = 0;
    h.modeindex = 3;
    h.smartcpu = true;
    h.limit = 1000;
    h.winnertimer = 12;
    h.seed = 0xdeadbeef;
    memset(h.levelname, 0, sizeof h.levelname);
    strcpy(h.levelname, "maps/pillars.map");
    h.levelhash = 0x0123456789abcdefull;
    h.tilesethash = 0xfedcba9876543210ull;
    return p;
}

CPacket droppacket() {
    CPacket p;
    p.kind = PACKET_DROP;
    p.dropped = 2;
    p.frame = 500;
    p.count = 3;
    p.reason = 2;
    p.controls[0] = 0x1c0;
    p.controls[1] = 0x000;
    p.controls[2] = 0x040;
    return p;
}

CPacket declinepacket() {
    CPacket p;
    p.kind = PACKET_DECLINE;
    p.round = 1;
    strcpy(p.why, "its level maps/a.map differs from this one");
    return p;
}

CPacket checkpacket() {
    CPacket p;
    p.kind = PACKET_CHECK;
    p.frame = 59;
    p.checksum = 0x1122334455667788ull;
    return p;
}

CPacket simple(int kind) {
    CPacket p;
    p.kind = kind;
    p.reason = REFUSE_FULL;
    p.machines = 4;
    p.round = 9;
    p.frame = 1199;
    return p;
}

TEST(PacketTest, EveryKindComesBack) {
    CPacket longname = startpacket();
    memset(longname.terms.header.levelname, 'x', DEMO_LEVELNAMESIZE - 1);
    const CPacket packets[] = {inputpacket(),
                               welcomepacket(),
                               hellopacket(),
                               startpacket(),
                               longname,
                               droppacket(),
                               declinepacket(),
                               checkpacket(),
                               simple(PACKET_REFUSE),
                               simple(PACKET_ROSTER),
                               simple(PACKET_READY),
                               simple(PACKET_GO),
                               simple(PACKET_DESYNC)};
    for (const CPacket& p : packets) {
        const std::vector<uint8_t> bytes = encodepacket(p);
        ASSERT_LE(bytes.size(), p.kind == PACKET_START ? packetstartmax() : PACKET_MAX);
        CPacket q;
        ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), &q), PARSE_OK) << "kind " << p.kind;
        EXPECT_EQ(encodepacket(q), bytes);
        EXPECT_EQ(q.kind, p.kind);
    }
    // The longest start is larger than any other packet and still taken.
    EXPECT_EQ(encodepacket(longname).size(), packetstartmax());
    EXPECT_GT(packetstartmax(), static_cast<size_t>(PACKET_MAX));

    CPacket q;
    const std::vector<uint8_t> bytes = encodepacket(inputpacket());
    ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), &q), PARSE_OK);
    EXPECT_EQ(q.sequence, 77u);
    EXPECT_EQ(q.to, 2);
    EXPECT_EQ(q.input.advantage, -2);
    EXPECT_EQ(q.input.first, 1225u);
    EXPECT_EQ(q.input.inputs[2], 0xe38);
    const std::vector<uint8_t> s = encodepacket(startpacket());
    ASSERT_EQ(parsepacket(s.data(), s.size(), &q), PARSE_OK);
    EXPECT_EQ(q.terms.header.seed, 0xdeadbeefu);
    EXPECT_EQ(q.terms.header.levelhash, 0x0123456789abcdefull);
    EXPECT_EQ(q.terms.header.tilesethash, 0xfedcba9876543210ull);
    EXPECT_STREQ(q.terms.header.levelname, "maps/pillars.map");
    EXPECT_EQ(q.terms.header.modeindex, 3);
    EXPECT_EQ(q.terms.header.limit, 1000);
    EXPECT_TRUE(q.terms.header.smartcpu);
    EXPECT_FALSE(q.terms.droppedtocomputer);
    EXPECT_EQ(q.terms.owned[1], 0xe38);
    EXPECT_EQ(q.terms.delay, 2);
    const std::vector<uint8_t> d = encodepacket(droppacket());
    ASSERT_EQ(parsepacket(d.data(), d.size(), &q), PARSE_OK);
    EXPECT_EQ(q.dropped, 2);
    EXPECT_EQ(q.frame, 500u);
    EXPECT_EQ(q.reason, 2);
    EXPECT_EQ(q.controls[2], 0x040);
}

TEST(PacketTest, BrokenPacketsAreRefused) {
    typedef std::vector<uint8_t> Bytes;
    struct Case {
        const char* what;
        CPacket (*make)();
        std::function<void(Bytes&)> spoil;
        CParseResult expected;
    };
    const Case cases[] = {
        {"empty", inputpacket, [](Bytes& b) { b.clear(); }, PARSE_MALFORMED},
        {"wrong magic", inputpacket, [](Bytes& b) { b[1] = 'X'; }, PARSE_MALFORMED},
        {"unknown kind", inputpacket, [](Bytes& b) { b[2] = 99; }, PARSE_MALFORMED},
        {"cut short", inputpacket, [](Bytes& b) { b.pop_back(); }, PARSE_MALFORMED},
        {"a byte too many", hellopacket, [](Bytes& b) { b.push_back(0); }, PARSE_MALFORMED},
        {"larger than any packet", inputpacket, [](Bytes& b) { b.resize(PACKET_MAX + 1); },
         PARSE_OVERSIZED},
        {"count past the limit", inputpacket,
         [](Bytes& b) {
             b[9] = ROLLBACK_SEND + 1;
             b.resize(26 + 2 * (ROLLBACK_SEND + 1));
         },
         PARSE_MALFORMED},
        {"count larger than the controls sent", inputpacket, [](Bytes& b) { b[9] = 4; },
         PARSE_MALFORMED},
        {"sender past the last peer", inputpacket, [](Bytes& b) { b[7] = ROLLBACK_PEERS; },
         PARSE_MALFORMED},
        {"destination past the last peer", inputpacket, [](Bytes& b) { b[8] = ROLLBACK_PEERS; },
         PARSE_MALFORMED},
        {"controls for the sender itself", inputpacket, [](Bytes& b) { b[8] = b[7]; },
         PARSE_MALFORMED},
        {"controls beyond the four slots", inputpacket, [](Bytes& b) { b[27] = 0x10; },
         PARSE_MALFORMED},
        {"a version with a control character", hellopacket, [](Bytes& b) { b[4] = '\n'; },
         PARSE_MALFORMED},
        {"a version with bytes after its end", hellopacket, [](Bytes& b) { b[10] = 'x'; },
         PARSE_MALFORMED},
        {"a welcome naming the host", welcomepacket, [](Bytes& b) { b[3] = 0; }, PARSE_MALFORMED},
        {"a welcome to more machines than there are", welcomepacket, [](Bytes& b) { b[4] = 5; },
         PARSE_MALFORMED},
        {"a refusal for no reason", [] { return simple(PACKET_REFUSE); },
         [](Bytes& b) { b[3] = 0; }, PARSE_MALFORMED},
        {"a roster of no machines", [] { return simple(PACKET_ROSTER); },
         [](Bytes& b) { b[3] = 0; }, PARSE_MALFORMED},
        {"start: a slot given to two peers", startpacket, [](Bytes& b) { b[10] = 0x07; },
         PARSE_MALFORMED},
        {"start: slots for a peer not in the match", startpacket, [](Bytes& b) { b[12] = 0x01; },
         PARSE_MALFORMED},
        {"start: a computer's slot given to a peer", startpacket, [](Bytes& b) { b[33] = 2; },
         PARSE_MALFORMED},
        {"start: the joiner told it is the host", startpacket, [](Bytes& b) { b[4] = 0; },
         PARSE_MALFORMED},
        {"start: an input delay past 3", startpacket, [](Bytes& b) { b[6] = 4; }, PARSE_MALFORMED},
        {"start: five machines", startpacket, [](Bytes& b) { b[5] = 5; }, PARSE_MALFORMED},
        {"start: a mode that does not exist", startpacket, [](Bytes& b) { b[34] = 5; },
         PARSE_MALFORMED},
        {"start: one player", startpacket, [](Bytes& b) { b[32] = 1; }, PARSE_MALFORMED},
        {"start: round 0", startpacket, [](Bytes& b) { b[3] = 0; }, PARSE_MALFORMED},
        {"start: a level path with a control character", startpacket,
         [](Bytes& b) { b[66] = '\n'; }, PARSE_MALFORMED},
        {"start: a level path longer than the bytes sent", startpacket, [](Bytes& b) { b[64]++; },
         PARSE_MALFORMED},
        {"start: no level path", startpacket,
         [](Bytes& b) {
             b[64] = 0;
             b.resize(65);
         },
         PARSE_MALFORMED},
        {"start: larger than the longest", startpacket,
         [](Bytes& b) { b.resize(packetstartmax() + 1); }, PARSE_OVERSIZED},
        {"decline: a reason with a control character", declinepacket, [](Bytes& b) { b[6] = 7; },
         PARSE_MALFORMED},
        {"decline: a reason longer than the bytes sent", declinepacket, [](Bytes& b) { b[4]++; },
         PARSE_MALFORMED},
        {"drop: the host dropped", droppacket, [](Bytes& b) { b[3] = 0; }, PARSE_MALFORMED},
        {"drop: controls from before frame 0", droppacket,
         [](Bytes& b) {
             b[4] = 2; // frame 2 with 3 controls
             b[5] = 0;
         },
         PARSE_MALFORMED},
        {"drop: more controls than a drop carries", droppacket,
         [](Bytes& b) {
             b[8] = PACKET_DROPSEND + 1;
             b.resize(10 + 2 * (PACKET_DROPSEND + 1));
         },
         PARSE_MALFORMED},
        {"drop: a reason no drop gives", droppacket, [](Bytes& b) { b[9] = PACKET_DROPWHYS; },
         PARSE_MALFORMED},
        {"drop: controls beyond the four slots", droppacket, [](Bytes& b) { b[11] = 0xf0; },
         PARSE_MALFORMED},
        {"check: cut short", checkpacket, [](Bytes& b) { b.pop_back(); }, PARSE_MALFORMED},
        {"go: with bytes after it", [] { return simple(PACKET_GO); },
         [](Bytes& b) { b.push_back(0); }, PARSE_MALFORMED},
    };
    for (const Case& c : cases) {
        Bytes bytes = encodepacket(c.make());
        ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), nullptr), PARSE_OK)
            << c.what << ": the packet is sound before it is spoilt";
        c.spoil(bytes);
        // A copy of exactly that size, so a read past its end is caught by the sanitizer.
        Bytes exact(bytes);
        CPacket out;
        out.kind = -5;
        EXPECT_EQ(parsepacket(exact.data(), exact.size(), &out), c.expected) << c.what;
        EXPECT_EQ(out.kind, -5) << c.what << ": a refused packet leaves the output alone";
    }
    EXPECT_EQ(parsepacket(nullptr, 0, nullptr), PARSE_MALFORMED);
}

// The input packets of one sender: its own controls only, each sequence number once
// and rising; the rest counted by cause.
TEST(PacketTest, InputsAreAdmittedOncePerSequence) {
    struct Step {
        int32_t from;
        uint32_t sequence;
        bool admitted;
    };
    const Step steps[] = {
        {1, 5, true},
        {1, 6, true},
        {1, 6, false}, // the same packet again
        {1, 4, false}, // an old one, late or replayed
        {0, 9, false}, // in the other peer's name
        {1, 9, true},
        {1, 12, true},
        {1, 10, false},
        {1, 12 + PACKET_SEQUENCEJUMP + 1, false}, // would make every later one look old
        {1, 12 + PACKET_SEQUENCEJUMP, true},      // packets lost on the way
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
    EXPECT_EQ(last, 12u + PACKET_SEQUENCEJUMP);
    EXPECT_EQ(counts.replayed, 3u);
    EXPECT_EQ(counts.outofrange, 1u);
    EXPECT_EQ(counts.unknown, 1u);
    CPacket hello = hellopacket();
    EXPECT_FALSE(admitinput(hello, 1, &last, &counts));
    EXPECT_EQ(counts.unknown, 2u);
}

// The human slots of a match dealt among the machines in turn.
TEST(PacketTest, HumanSlotsAreDealtInTurn) {
    struct Case {
        int players, cpus, machines;
        CFrameControls owned[ROLLBACK_PEERS];
    };
    const Case cases[] = {
        {4, 0, 2, {0x1c7, 0xe38, 0, 0}}, {4, 0, 4, {0x007, 0x038, 0x1c0, 0xe00}},
        {4, 2, 2, {0x007, 0x038, 0, 0}}, {4, 2, 3, {0x007, 0x038, 0, 0}},
        {3, 0, 2, {0x1c7, 0x038, 0, 0}}, {2, 0, 1, {0x03f, 0, 0, 0}},
        {4, 4, 2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CMatchSettings h;
        h.numplayers = c.players;
        h.numcpus = c.cpus;
        CFrameControls owned[ROLLBACK_PEERS];
        dealslots(h, c.machines, owned);
        for (int p = 0; p < ROLLBACK_PEERS; p++)
            EXPECT_EQ(owned[p], c.owned[p]) << c.players << " players, " << c.cpus << " cpus, "
                                            << c.machines << " machines, peer " << p;
    }
}

} // namespace
