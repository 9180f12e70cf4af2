// The terms of an online match as a start packet carries them: the bytes an older build
// sends and reads, and every term that cannot be played by refused as a malformed packet.

#include "net/packet.h"
#include "online/onlineterms.h"
#include "online/onlinewire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

COnlineTerms goodterms() {
    COnlineTerms t;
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
    return t;
}

CPacket startpacket(const COnlineTerms& t = goodterms()) {
    CPacket p;
    p.kind = PACKET_START;
    p.round = 3;
    p.peerindex = 1;
    encodeterms(t, &p);
    return p;
}

TEST(OnlineWireTest, TravelAsTheyAlwaysHave) {
    const Bytes bytes = encodepacket(startpacket());
    // Round, peer index, peers, delay, drop rule and the slots of four peers, then the
    // match's settings with their hashes first.
    const Bytes head = {'B', 'F', PACKET_START, 3, 1, 2, 2, 0, 0xc7, 0x01, 0x38, 0x0e, 0, 0, 0, 0};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), head);
    std::vector<uint8_t> settings;
    encodematchsettings(goodterms().header, SETTINGS_HASHESFIRST, &settings);
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.end()), settings);

    CPacket q;
    ASSERT_EQ(parseonlinepacket(bytes.data(), bytes.size(), &q), PARSE_OK);
    COnlineTerms t;
    ASSERT_TRUE(decodeterms(q, &t));
    EXPECT_EQ(t.header.seed, 0xdeadbeefu);
    EXPECT_EQ(t.header.levelhash, 0x0123456789abcdefull);
    EXPECT_EQ(t.header.tilesethash, 0xfedcba9876543210ull);
    EXPECT_STREQ(t.header.levelname, "maps/pillars.map");
    EXPECT_EQ(t.header.modeindex, 3);
    EXPECT_EQ(t.header.limit, 1000);
    EXPECT_TRUE(t.header.smartcpu);
    EXPECT_FALSE(t.droppedtocomputer);
    EXPECT_EQ(t.peers, 2);
    EXPECT_EQ(t.owned[0], 0x1c7);
    EXPECT_EQ(t.owned[1], 0xe38);
    EXPECT_EQ(t.delay, 2);

    // The longest level path makes the longest start there is, and it is still taken.
    COnlineTerms longest = goodterms();
    memset(longest.header.levelname, 'x', DEMO_LEVELNAMESIZE - 1);
    const Bytes longbytes = encodepacket(startpacket(longest));
    EXPECT_EQ(longbytes.size(), packetstartmax());
    EXPECT_GT(packetstartmax(), static_cast<size_t>(PACKET_MAX));
    ASSERT_EQ(parseonlinepacket(longbytes.data(), longbytes.size(), &q), PARSE_OK);
    ASSERT_TRUE(decodeterms(q, &t));
    EXPECT_EQ(strlen(t.header.levelname), static_cast<size_t>(DEMO_LEVELNAMESIZE - 1));
}

// A watcher's start carries the same terms as a player's, for no peer of the match; its
// terms are checked as strictly.
TEST(OnlineWireTest, AWatchersStartCarriesTheTermsForNoPeer) {
    CPacket p = startpacket();
    p.kind = PACKET_WATCHSTART;
    p.round = 1;
    p.peerindex = 0;
    const Bytes bytes = encodepacket(p);
    CPacket q;
    ASSERT_EQ(parseonlinepacket(bytes.data(), bytes.size(), &q), PARSE_OK);
    COnlineTerms t;
    ASSERT_TRUE(decodeterms(q, &t));
    EXPECT_EQ(t.peers, 2);
    EXPECT_EQ(t.owned[1], 0xe38);
    EXPECT_STREQ(t.header.levelname, "maps/pillars.map");

    COnlineTerms shared = goodterms();
    shared.owned[1] = 0x1c7; // a slot owned twice
    CPacket bad = startpacket(shared);
    bad.kind = PACKET_WATCHSTART;
    bad.round = 1;
    bad.peerindex = 0;
    const Bytes badbytes = encodepacket(bad);
    EXPECT_EQ(parsepacket(badbytes.data(), badbytes.size(), nullptr), PARSE_OK);
    EXPECT_EQ(parseonlinepacket(badbytes.data(), badbytes.size(), nullptr), PARSE_MALFORMED);
}

// Terms the packet layer cannot judge: each spoilt start is whole to the parser, and
// refused as malformed once its terms are read.
TEST(OnlineWireTest, TermsThatCannotBePlayedAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"a slot given to two peers", [](Bytes& b) { b[10] = 0x07; }},
        {"slots for a peer not in the match", [](Bytes& b) { b[12] = 0x01; }},
        {"a computer's slot given to a peer", [](Bytes& b) { b[33] = 2; }},
        {"the joiner told it is past the machines of the match", [](Bytes& b) { b[4] = 2; }},
        {"an input delay past 3", [](Bytes& b) { b[6] = 4; }},
        {"five machines", [](Bytes& b) { b[5] = 5; }},
        {"one machine", [](Bytes& b) { b[5] = 1; }},
        {"a drop rule that is neither", [](Bytes& b) { b[7] = 2; }},
        {"a mode that does not exist", [](Bytes& b) { b[34] = 5; }},
        {"one player", [](Bytes& b) { b[32] = 1; }},
        {"a level path with a control character", [](Bytes& b) { b[66] = '\n'; }},
        {"a level path longer than the bytes sent", [](Bytes& b) { b[64]++; }},
        {"a level path shorter than the bytes sent", [](Bytes& b) { b[64]--; }},
        {"no level path",
         [](Bytes& b) {
             b[64] = 0;
             b.resize(65);
         }},
        {"cut inside the settings", [](Bytes& b) { b.resize(40); }},
        {"cut inside the slots", [](Bytes& b) { b.resize(12); }},
        {"no terms at all", [](Bytes& b) { b.resize(5); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = encodepacket(startpacket());
        ASSERT_EQ(parseonlinepacket(bytes.data(), bytes.size(), nullptr), PARSE_OK)
            << c.what << ": the start is sound before it is spoilt";
        c.spoil(bytes);
        // A copy of exactly that size, so a read past its end is caught by the sanitizer.
        const Bytes exact(bytes);
        CPacket p;
        ASSERT_EQ(parsepacket(exact.data(), exact.size(), &p), PARSE_OK) << c.what;
        COnlineTerms t;
        t.peers = -7;
        EXPECT_FALSE(decodeterms(p, &t)) << c.what;
        EXPECT_EQ(t.peers, -7) << c.what << ": refused terms leave the output alone";
        CPacket out;
        out.kind = -5;
        EXPECT_EQ(parseonlinepacket(exact.data(), exact.size(), &out), PARSE_MALFORMED) << c.what;
        EXPECT_EQ(out.kind, -5) << c.what << ": a refused packet leaves the output alone";
    }
}

// Terms from another version of the game are whole: the joiner declines them itself,
// saying why.
TEST(OnlineWireTest, AnotherVersionIsTakenForTheJoinerToDecline) {
    COnlineTerms other = goodterms();
    strcpy(other.header.gameversion, "0.1");
    const Bytes bytes = encodepacket(startpacket(other));
    CPacket p;
    ASSERT_EQ(parseonlinepacket(bytes.data(), bytes.size(), &p), PARSE_OK);
    COnlineTerms t;
    ASSERT_TRUE(decodeterms(p, &t));
    EXPECT_STREQ(t.header.gameversion, "0.1");
}

// The rollback's messages go into input packets and come out as they were.
TEST(OnlineWireTest, InputMessagesComeBackThroughThePacket) {
    CInputMessage m = {};
    m.from = 2;
    m.frame = 4000;
    m.advantage = -3;
    m.ack = 3990;
    m.first = 3950;
    m.count = ROLLBACK_SEND;
    for (int i = 0; i < m.count; i++)
        m.inputs[i] = static_cast<CFrameControls>((i * 37) & FRAMECONTROLS_MASK);
    CPacket p;
    p.kind = PACKET_INPUT;
    encodeinput(m, 1, 99, &p.input);
    const Bytes bytes = encodepacket(p);
    CPacket q;
    ASSERT_EQ(parseonlinepacket(bytes.data(), bytes.size(), &q), PARSE_OK);
    EXPECT_EQ(q.input.sequence, 99u);
    EXPECT_EQ(q.input.to, 1);
    CInputMessage back = {};
    decodeinput(q.input, &back);
    EXPECT_EQ(back.from, m.from);
    EXPECT_EQ(back.frame, m.frame);
    EXPECT_EQ(back.advantage, m.advantage);
    EXPECT_EQ(back.ack, m.ack);
    EXPECT_EQ(back.first, m.first);
    ASSERT_EQ(back.count, m.count);
    for (int i = 0; i < m.count; i++)
        EXPECT_EQ(back.inputs[i], m.inputs[i]) << "control " << i;
}

// The human slots of a match dealt among the machines in turn.
TEST(OnlineWireTest, HumanSlotsAreDealtInTurn) {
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
