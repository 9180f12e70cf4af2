// Two machines in one process over ENet on 127.0.0.1: the handshake, its refusals, a
// rollback match whose peers agree on every confirmed frame, and packets from a stranger
// or a replaying peer that are dropped and counted. Every loop is bounded in count and
// in time.

#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/rollback.h"
#include "match/snapshot.h"
#include "net/netsession.h"
#include "shell/settings.h"
#include "support/matchrun.h"
#include "support/testsupport.h"

#include "support/headlessmatch.h"
#include <enet/enet.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Runs host and joiner in one thread, so nothing moves unless a test services both in turn; pump
// does that until a condition holds. A session is opened by hosting on port 0, which lets the
// system choose, and then joining at the port the host reports. The last test goes on from the
// handshake to a match. The match itself is global state, so each end's copy is restored before it
// steps and saved after, and the confirmed checksums of both ends are compared with each other and
// with a plain run.
const char* const LOOPBACK = "127.0.0.1";

CMatchTerms hostterms() {
    CMatchTerms t = {};
    strcpy(t.version, "1.10");
    t.levelhash = 0x5eed;
    t.delay = 1;
    t.seed = 31;
    // Each slot takes three bits of the control word: 0x1c7 has bits 0 to 2 and 6 to 8, 0xe38 has
    // bits 3 to 5 and 9 to 11. Together they make 0xfff with no bit shared, so each control has
    // one owner.
    t.owned[0] = 0x1c7; // slots 1 and 3
    t.owned[1] = 0xe38; // slots 2 and 4
    return t;
}

// Services both ends until done says so, at most tries rounds and 5 seconds.
template <class Done> bool pump(CNetSession& a, CNetSession& b, Done done, int tries = 500) {
    const auto start = std::chrono::steady_clock::now();
    // The condition is asked before each round, so one that already holds services nothing, and
    // once more at the end, so one met in the last round still counts.
    for (int i = 0; i < tries && !done(); i++) {
        a.service(1);
        b.service(1);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) break;
    }
    return done();
}

TEST(LoopbackTest, JoinerIsWelcomedWithTheHostsTerms) {
    CNetSession h, j;
    ASSERT_TRUE(h.host(LOOPBACK, 0, hostterms())) << h.line();
    ASSERT_NE(h.port(), 0);
    ASSERT_TRUE(j.join(LOOPBACK, h.port(), "1.10", 0x5eed)) << j.line();
    ASSERT_TRUE(pump(h, j, [&] { return h.state() == NET_READY && j.state() == NET_READY; }));
    EXPECT_EQ(j.peerindex(), 1);
    EXPECT_EQ(j.matchterms().seed, 31u);
    EXPECT_EQ(j.matchterms().delay, 1);
    EXPECT_EQ(j.matchterms().owned[1], 0xe38);
    EXPECT_STREQ(j.line(), "");
}

TEST(LoopbackTest, MismatchesAreRefusedOnBothSides) {
    struct Case {
        const char* version;
        uint64_t levelhash;
        const char* joinerline;
        const char* hostline;
    };
    const Case cases[] = {
        {"1.09", 0x5eed, "the host refused: its game version is not 1.09",
         "refused a joiner: its game version 1.09 is not 1.10"},
        {"1.10", 0x5eee, "the host refused: its level differs from this one",
         "refused a joiner: its level differs from this one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joinerline);
        CNetSession h, j;
        ASSERT_TRUE(h.host(LOOPBACK, 0, hostterms())) << h.line();
        ASSERT_TRUE(j.join(LOOPBACK, h.port(), c.version, c.levelhash));
        // Waiting for the joiner alone is enough: it learns of the refusal from the host, so the
        // host has written its own line by then.
        ASSERT_TRUE(pump(h, j, [&] { return j.state() == NET_REFUSED; }));
        EXPECT_STREQ(j.line(), c.joinerline);
        EXPECT_STREQ(h.line(), c.hostline);
        EXPECT_NE(h.state(), NET_READY);
    }
}

// A second joiner finds the match taken; the first stays in it.
TEST(LoopbackTest, SecondJoinerIsToldTheMatchIsFull) {
    CNetSession h, first, second;
    ASSERT_TRUE(h.host(LOOPBACK, 0, hostterms()));
    ASSERT_TRUE(first.join(LOOPBACK, h.port(), "1.10", 0x5eed));
    ASSERT_TRUE(pump(h, first, [&] { return first.state() == NET_READY; }));
    ASSERT_TRUE(second.join(LOOPBACK, h.port(), "1.10", 0x5eed));
    ASSERT_TRUE(pump(h, second, [&] { return second.state() == NET_REFUSED; }));
    EXPECT_STREQ(second.line(), "the host refused: its match is full");
    EXPECT_STREQ(h.line(), "refused a joiner: the match is full");
    // The first joiner was not serviced while the second was refused; this lets it take in what
    // the host may have sent meanwhile before its state is read.
    first.service(1);
    EXPECT_EQ(h.state(), NET_READY);
    EXPECT_EQ(first.state(), NET_READY);
}

class LoopbackMatchTest : public CHeadlessMatchTest {};

// A rollback match between the two ends; each end has its own copy of the match, put
// in place for its turn. A stranger's packets, one of them in the joiner's name, are
// thrown in on the way.
TEST_F(LoopbackMatchTest, BothEndsAgreeOnEveryConfirmedFrame) {
    CNetSession h, j;
    ASSERT_TRUE(h.host(LOOPBACK, 0, hostterms()));
    ASSERT_TRUE(j.join(LOOPBACK, h.port(), "1.10", 0x5eed));
    ASSERT_TRUE(pump(h, j, [&] { return h.state() == NET_READY && j.state() == NET_READY; }));

    loadshippedlevel(shippedlevels()[4]);
    std::unique_ptr<CMode> mode = makemode("chicken");
    startmatch(mode.get(), 2, j.matchterms().seed);
    CMatchSnapshot start;
    start.save();

    CNetSession* ends[2] = {&h, &j};
    const CMatchTerms& t = h.matchterms();
    std::unique_ptr<CRollback> sessions[2];
    CMatchSnapshot live[2];
    std::vector<uint64_t> sums[2];
    for (int p = 0; p < 2; p++) {
        sessions[p].reset(new CRollback(2, p, t.owned, t.delay));
        // p is taken by value because the callback outlives this turn of the loop. The frame
        // number is dropped, so sums[p][f] is the checksum of frame f only as long as frames are
        // confirmed one by one from 0.
        sessions[p]->onconfirmed = [&sums, p](uint32_t, uint64_t s) { sums[p].push_back(s); };
        live[p].save();
    }

    // A stranger connects and sends an input packet that claims to be the joiner's.
    ENetHost* stranger = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(stranger, nullptr);
    ENetAddress a;
    enet_address_set_host(&a, LOOPBACK);
    a.port = h.port();
    ENetPeer* link = enet_host_connect(stranger, &a, 2, 0);
    ASSERT_NE(link, nullptr);
    bool strangersent = false;

    const uint32_t FRAMES = 600;
    const auto begun = std::chrono::steady_clock::now();
    for (int tick = 0; tick < 4000; tick++) {
        if (sums[0].size() >= FRAMES && sums[1].size() >= FRAMES) break;
        ASSERT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
        // A timeout of 0 does not wait, but the calls are needed: ENet completes the stranger's
        // connection only while its host is serviced.
        ENetEvent e;
        while (enet_host_service(stranger, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT && !strangersent) {
                CPacket p;
                p.kind = PACKET_INPUT;
                p.sequence = 1000000;
                // 1 is the joiner's index, so the content passes for the joiner's and only the
                // connection it came over tells the host otherwise.
                p.input.from = 1;
                p.input.first = 1;
                p.input.count = 1;
                p.input.inputs[0] = 0xe38;
                const std::vector<uint8_t> b = encodepacket(p);
                enet_peer_send(link, 1, enet_packet_create(b.data(), b.size(), 0));
                const uint8_t junk[] = {'B', 'F', 4, 1, 2};
                enet_peer_send(link, 1, enet_packet_create(junk, sizeof junk, 0));
                enet_host_flush(stranger);
                strangersent = true;
            }
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
        for (int p = 0; p < 2; p++) {
            ends[p]->service(p == 0 ? 1 : 0);
            for (const CInputMessage& m : ends[p]->takeinputs())
                sessions[p]->receive(m);
            // The order matters since both ends play in the one global match: restore this end's
            // copy, advance, save it again. Without the save, this end's next restore would throw
            // the frame away.
            live[p].restore();
            CRollback& s = *sessions[p];
            if (!s.shouldwait()) {
                // With a delay of 1 the controls given at frame 0 are those for frame 1. Frame 0
                // is played without any, which is why the run at the end passes 0 for it.
                const uint32_t f = s.frame() + static_cast<uint32_t>(t.delay);
                s.advance(madeupcontrols(200u + p, t.owned[p], f));
            }
            live[p].save();
            const CInputMessage m = s.message(1 - p);
            ends[p]->sendinput(m);
        }
    }
    enet_host_destroy(stranger);
    ASSERT_GE(sums[0].size(), FRAMES);
    ASSERT_GE(sums[1].size(), FRAMES);
    for (uint32_t f = 0; f < FRAMES; f++)
        ASSERT_EQ(sums[0][f], sums[1][f]) << "frame " << f;
    // The same match run alone from the true controls.
    start.restore();
    // The seeds 200 and 201, the masks and the frame numbers are those used above, so the controls
    // come out the same. This run has no prediction or rollback in it and shows that the two ends
    // agree on the right match, not only with each other.
    for (uint32_t f = 0; f < FRAMES; f++) {
        stepframe(f < 1 ? 0
                        : static_cast<CFrameControls>(madeupcontrols(200, t.owned[0], f) |
                                                      madeupcontrols(201, t.owned[1], f)));
        ASSERT_EQ(matchchecksum(), sums[0][f]) << "frame " << f;
    }
    EXPECT_TRUE(strangersent);
    // The forged packet may be counted under either cause; the short one has to be malformed.
    EXPECT_GE(h.counts.unknown + h.counts.malformed, 2u) << "the stranger's two packets";
    EXPECT_GE(h.counts.malformed, 1u);
    EXPECT_EQ(j.counts.malformed + j.counts.unknown, 0u);
    printf("loopback: %u frames, host rollbacks %u (max depth %u), joiner rollbacks %u, "
           "host dropped: %u malformed %u unknown\n",
           FRAMES, sessions[0]->stats.rollbacks, sessions[0]->stats.deepest,
           sessions[1]->stats.rollbacks, h.counts.malformed, h.counts.unknown);
}

} // namespace
