// Rollback between peers in one process: each peer has its own copy of the match (put
// in place before its turn, saved after it) and talks to the others through a made-up
// link with delay, jitter and loss, driven by a seeded generator of its own. Every
// peer's confirmed frames must agree with each other and with one plain run of the
// true controls, and no sound may come from a frame simulated again.

#include "core/settings.h"
#include "gfx/resources.h"
#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/snapshot.h"
#include "online/rollback.h"
#include "player/player.h"
#include "player/steermemory.h"
#include "support/matchrun.h"
#include "support/testsupport.h"

#include "support/headlessmatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Frames of every run; the address checker makes each allocation slow, and its build
// runs a shorter match.
#if defined(__SANITIZE_ADDRESS__)
const int DEFAULT_FRAMES = 1000;
#else
const int DEFAULT_FRAMES = 10000;
#endif

int testframes() {
    const char* v = getenv("BOPFRAY_ROLLBACK_FRAMES");
    return v ? atoi(v) : DEFAULT_FRAMES;
}

const double TICK_MS = 16.0;

// The controls before its frame that a drop carries along.
const int DROPCONTROLS = 48;

// A small generator of the link's own, so the match's random numbers are not touched.
struct CLinkRandom {
    uint64_t s;
    explicit CLinkRandom(uint64_t seed) : s(seed * 0x9e3779b97f4a7c15ull + 1) {}
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

struct LinkProfile {
    const char* name;
    double delayms; // one way
    double jitterms;
    double loss; // share of messages lost
};

struct Packet {
    int to;
    double arrival; // ms
    uint64_t order; // sending order, for equal arrival times
    CInputMessage message;
};

struct Peer {
    std::unique_ptr<CRollback> session;
    CMatchSnapshot live;
    uint32_t seed;
    std::vector<uint64_t> sums;       // checksum after each confirmed frame
    std::vector<int64_t> soundframes; // the frame that made each sound heard
    std::vector<uint32_t> soundnow;   // the peer's frame when it was heard
    std::vector<const FSOUND_SAMPLE*> soundsamples;
    double worstms = 0.0;
};

Peer* sounding = nullptr; // the peer whose turn it is, for the counting sound player
const CRollback* soundsession = nullptr;

void countsound(FSOUND_SAMPLE* sample, int /*maker*/) {
    if (!sounding) return;
    sounding->soundframes.push_back(soundsession->simulating());
    sounding->soundnow.push_back(soundsession->frame());
    sounding->soundsamples.push_back(sample);
}

// Stand-ins for the samples: playsound only hands them on.
char samples[16];

struct Outcome {
    uint32_t frames = 0;
    double seconds = 0.0; // match time the frames stand for
    CRollbackStats total;
    uint32_t deepest = 0;
    uint32_t stalls[ROLLBACK_PEERS] = {};
    uint32_t waits[ROLLBACK_PEERS] = {};
    double worstms = 0.0;
    uint32_t latesounds = 0; // sounds heard first when a frame was simulated again
};

class RollbackTest : public CHeadlessMatchTest {
  protected:
    void SetUp() override {
        CHeadlessMatchTest::SetUp();
        sfx_mip = reinterpret_cast<FSOUND_SAMPLE*>(&samples[0]);
        sfx_excellent = reinterpret_cast<FSOUND_SAMPLE*>(&samples[1]);
        sfx_perfect = reinterpret_cast<FSOUND_SAMPLE*>(&samples[2]);
        sfx_jump = reinterpret_cast<FSOUND_SAMPLE*>(&samples[3]);
        for (int i = 0; i < KILLSTREAK_COUNT; i++)
            killstreaks[i].sound = reinterpret_cast<FSOUND_SAMPLE*>(&samples[4 + i]);
        oldplayer = soundplayer;
        soundplayer = countsound;
        soundon = true;
    }
    void TearDown() override {
        CHeadlessMatchTest::TearDown();
        soundplayer = oldplayer;
        soundon = false;
        sounding = nullptr;
        sfx_mip = sfx_excellent = sfx_perfect = sfx_jump = nullptr;
        for (CKillStreak& k : killstreaks)
            k.sound = nullptr;
    }

    // The slots of peer p when n peers share the four: every n-th slot from p.
    static CFrameControls ownedby(int p, int n) {
        CFrameControls c = 0;
        for (int slot = p; slot < PLAYER_SLOTS; slot += n)
            c = static_cast<CFrameControls>(c | CONTROL_ALL << (CONTROL_BITS * slot));
        return c;
    }
    // The controls every peer means for frame f: what a plain run is given.
    static CFrameControls truecontrols(const std::vector<Peer>& peers, const CFrameControls* owned,
                                       int delay, uint32_t f) {
        if (f < static_cast<uint32_t>(delay)) return 0;
        CFrameControls c = 0;
        for (size_t p = 0; p < peers.size(); p++)
            c = static_cast<CFrameControls>(c | madeupcontrols(peers[p].seed, owned[p], f));
        return c;
    }

    // n peers play frames frames of a match through the link; checks every confirmed
    // frame against the plain run, and returns the figures.
    void play(int n, const LinkProfile& link, int delay, const char* modename, size_t level,
              int frames, uint64_t linkseed, Outcome& out);

    Uint8 keys[SDLK_LAST];
    CSoundPlayer oldplayer = nullptr;
};

void RollbackTest::play(int n, const LinkProfile& link, int delay, const char* modename,
                        size_t level, int frames, uint64_t linkseed, Outcome& out) {
    loadshippedlevel(shippedlevels()[level % shippedlevels().size()]);
    std::unique_ptr<CMode> mode = makemode(modename);
    startmatch(mode.get(), 2, 4242);
    CMatchSnapshot start;
    start.save();

    CFrameControls owned[ROLLBACK_PEERS] = {};
    for (int p = 0; p < n; p++)
        owned[p] = ownedby(p, n);
    std::vector<Peer> peers(n);
    for (int p = 0; p < n; p++) {
        Peer& peer = peers[p];
        peer.seed = 100u + static_cast<uint32_t>(p);
        peer.session.reset(new CRollback(n, p, owned, delay));
        peer.session->onconfirmed = [&peer](uint32_t f, uint64_t sum) {
            EXPECT_EQ(f, peer.sums.size()) << "confirmed frames come once, in order";
            peer.sums.push_back(sum);
        };
        start.restore();
        peer.live.save();
    }

    CLinkRandom random(linkseed);
    std::vector<Packet> flight;
    uint64_t sent = 0;
    const int64_t limit = 3LL * frames + 1000; // ticks: a hung session fails, never loops
    int64_t tick = 0;
    auto done = [&] {
        for (const Peer& p : peers)
            if (p.sums.size() < static_cast<size_t>(frames)) return false;
        return true;
    };
    for (; tick < limit && !done(); tick++) {
        const double now = tick * TICK_MS;
        for (int p = 0; p < n; p++) {
            Peer& peer = peers[p];
            CRollback& s = *peer.session;
            // Everything for this peer that has arrived, in arrival order.
            std::vector<Packet> arrived;
            for (size_t i = 0; i < flight.size();) {
                if (flight[i].to == p && flight[i].arrival <= now) {
                    arrived.push_back(flight[i]);
                    flight[i] = flight.back();
                    flight.pop_back();
                } else {
                    i++;
                }
            }
            std::sort(arrived.begin(), arrived.end(), [](const Packet& a, const Packet& b) {
                return a.arrival != b.arrival ? a.arrival < b.arrival : a.order < b.order;
            });
            for (const Packet& a : arrived)
                s.receive(a.message);

            peer.live.restore();
            sounding = &peer;
            soundsession = &s;
            if (!s.shouldwait()) {
                const uint32_t f = s.frame() + static_cast<uint32_t>(delay);
                const auto t0 = std::chrono::steady_clock::now();
                s.advance(madeupcontrols(peer.seed, owned[p], f));
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                peer.worstms = std::max(peer.worstms, ms);
            }
            sounding = nullptr;
            peer.live.save();

            for (int q = 0; q < n; q++) {
                if (q == p) continue;
                if (random.unit() < link.loss) continue;
                const double jitter = (random.unit() * 2.0 - 1.0) * link.jitterms;
                flight.push_back({q, now + link.delayms + jitter, sent++, s.message(q)});
            }
        }
    }
    EXPECT_TRUE(done()) << "the peers did not confirm " << frames << " frames in " << tick
                        << " ticks";

    // The plain run of the true controls, checksum for checksum, and the controls each
    // peer confirmed.
    start.restore();
    size_t common = peers[0].sums.size();
    for (const Peer& p : peers)
        common = std::min(common, p.sums.size());
    for (uint32_t f = 0; f < common; f++) {
        const CFrameControls c = truecontrols(peers, owned, delay, f);
        stepframe(c);
        const uint64_t sum = matchchecksum();
        for (int p = 0; p < n; p++) {
            ASSERT_EQ(peers[p].session->confirmedcontrols(f), c) << "peer " << p << ", frame " << f;
            ASSERT_EQ(peers[p].sums[f], sum) << "peer " << p << " differs at frame " << f;
        }
    }
    // A sound is heard when it is first made: at its frame, or when a frame simulated
    // again first makes it, at most ROLLBACK_SOUNDLATE frames late; and never again, so a
    // frame is heard with at most one of a sound per player, however often it is
    // simulated again.
    uint32_t late = 0;
    for (int p = 0; p < n; p++) {
        const Peer& peer = peers[p];
        EXPECT_FALSE(peer.soundframes.empty());
        std::map<std::pair<int64_t, const FSOUND_SAMPLE*>, int> heard;
        for (size_t i = 0; i < peer.soundframes.size(); i++) {
            const int64_t f = peer.soundframes[i];
            ASSERT_GE(f, 0);
            ASSERT_LE(peer.soundnow[i] - f, ROLLBACK_SOUNDLATE)
                << "peer " << p << " heard frame " << f << " at frame " << peer.soundnow[i];
            late += peer.soundnow[i] != f ? 1 : 0;
            const int times = ++heard[{f, peer.soundsamples[i]}];
            ASSERT_LE(times, PLAYER_SLOTS)
                << "peer " << p << " heard a sound of frame " << f << " again and again";
        }
    }
    out.latesounds = late;

    out.frames = static_cast<uint32_t>(common);
    out.seconds = common * TICK_MS / 1000.0;
    for (int p = 0; p < n; p++) {
        const CRollbackStats& st = peers[p].session->stats;
        out.total.rollbacks += st.rollbacks;
        out.total.resimulated += st.resimulated;
        out.total.dropped += st.dropped;
        out.deepest = std::max(out.deepest, st.deepest);
        out.stalls[p] = st.stalls;
        out.waits[p] = st.waits;
        out.worstms = std::max(out.worstms, peers[p].worstms);
    }
    EXPECT_EQ(out.total.dropped, 0u) << "an honest link loses messages but never garbles them";
    cleanupmatch();
}

void printrow(int n, const LinkProfile& link, int delay, const Outcome& o) {
    uint32_t stalls = 0, waits = 0;
    for (int p = 0; p < n; p++) {
        stalls += o.stalls[p];
        waits += o.waits[p];
    }
    const double persecond = o.total.rollbacks / o.seconds / n;
    const double average = o.total.rollbacks ? double(o.total.resimulated) / o.total.rollbacks : 0;
    printf("rollback: %d peers, %-16s delay %d: %u frames, %.1f rollbacks/s per peer, "
           "depth avg %.2f max %u, worst frame %.2f ms, stalls %u, waits %u, in sync\n",
           n, link.name, delay, o.frames, persecond, average, o.deepest, o.worstms, stalls, waits);
}

const LinkProfile NEAR = {"50+-10ms 2%", 50.0, 10.0, 0.02};
const LinkProfile FAR = {"100+-20ms 5%", 100.0, 20.0, 0.05};

struct TableCase {
    int peers;
    const LinkProfile* link;
    const char* mode;
};

// Every peer count on both links; the deepest rollback stays within the ring, and a
// link this good never stalls a peer that keeps time.
TEST_F(RollbackTest, PeersAgreeOnEveryConfirmedFrame) {
    const TableCase cases[] = {
        {2, &NEAR, "nolimit"}, {3, &NEAR, "chicken"}, {4, &NEAR, "time"},
        {2, &FAR, "frag"},     {3, &FAR, "lives"},    {4, &FAR, "nolimit"},
    };
    const int frames = testframes();
    size_t level = 0;
    uint32_t latesounds = 0;
    for (const TableCase& c : cases) {
        smartcpu = level % 2 == 1; // the computer players steer both ways
        SCOPED_TRACE(std::to_string(c.peers) + " peers, " + c.link->name + ", " + c.mode);
        Outcome o;
        play(c.peers, *c.link, 1, c.mode, level, frames, 7 + level, o);
        level++;
        if (HasFatalFailure()) return;
        printrow(c.peers, *c.link, 1, o);
        EXPECT_GE(o.frames, static_cast<uint32_t>(frames));
        EXPECT_GT(o.total.rollbacks, 0u) << "the link was meant to make predictions fail";
        EXPECT_LE(o.deepest, static_cast<uint32_t>(ROLLBACK_RING));
        latesounds += o.latesounds;
    }
    smartcpu = false;
    // Somewhere a guess that missed hid a sound that the correction then let be heard.
    EXPECT_GT(latesounds, 0u);
}

// The local delay: with more of it fewer frames are guessed; zero delay works too.
TEST_F(RollbackTest, InputDelayTradesRollbacks) {
    const int frames = std::min(testframes(), 3000);
    Outcome byDelay[4];
    for (int delay = 0; delay <= 3; delay++) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        play(2, NEAR, delay, "chicken", 3, frames, 11, byDelay[delay]);
        if (HasFatalFailure()) return;
        printrow(2, NEAR, delay, byDelay[delay]);
    }
    EXPECT_LT(byDelay[3].total.resimulated, byDelay[0].total.resimulated);
}

// Messages a broken or hostile peer might send. Each is dropped whole and counted, and
// the match goes on exactly as the honest messages alone make it.
TEST_F(RollbackTest, BadMessagesAreDroppedAndCounted) {
    struct BadCase {
        const char* what;
        void (*spoil)(CInputMessage& m, uint32_t frame);
    };
    const BadCase cases[] = {
        {"from this peer itself", [](CInputMessage& m, uint32_t) { m.from = 0; }},
        {"from a peer not in the match", [](CInputMessage& m, uint32_t) { m.from = 2; }},
        {"from a negative peer", [](CInputMessage& m, uint32_t) { m.from = -1; }},
        {"a negative count", [](CInputMessage& m, uint32_t) { m.count = -1; }},
        {"too many controls", [](CInputMessage& m, uint32_t) { m.count = ROLLBACK_SEND + 1; }},
        {"controls of the other peer's slots",
         [](CInputMessage& m, uint32_t) {
             // On the newest frame, which this peer has not heard of yet.
             m.inputs[m.count - 1] |= CONTROL_JUMP;
         }},
        {"frames far in the future",
         [](CInputMessage& m, uint32_t f) { m.first = f + ROLLBACK_AHEAD + 5; }},
        {"frames past the end of time", [](CInputMessage& m, uint32_t) { m.first = 0xfffffff0u; }},
        {"an acknowledgement of frames never sent",
         [](CInputMessage& m, uint32_t f) { m.ack = static_cast<int32_t>(f + 50); }},
        {"an advantage no honest peer sees",
         [](CInputMessage& m, uint32_t) { m.advantage = -100000; }},
        {"an advantage the other way", [](CInputMessage& m, uint32_t) { m.advantage = 100000; }},
        {"a frame far in the future",
         [](CInputMessage& m, uint32_t f) { m.frame = f + ROLLBACK_AHEAD + 10; }},
        {"known frames changed",
         [](CInputMessage& m, uint32_t f) {
             // The first frames again with a different jump key of slot 1.
             m.first = f - 10;
             m.count = 5;
             for (int i = 0; i < 5; i++)
                 m.inputs[i] = static_cast<CFrameControls>(m.inputs[i] ^ CONTROL_JUMP << 3);
         }},
    };
    loadshippedlevel(shippedlevels()[2]);
    std::unique_ptr<CMode> mode = makemode("chicken");
    startmatch(mode.get(), 0, 77);
    CMatchSnapshot start;
    start.save();

    // Peer 0 plays slots 0 and 2, peer 1 slots 1 and 3 (its controls always known at
    // once: it is simulated here by its messages alone).
    const CFrameControls owned[2] = {ownedby(0, 2), ownedby(1, 2)};
    CRollback me(2, 0, owned, 1);
    std::vector<uint64_t> sums;
    me.onconfirmed = [&](uint32_t, uint64_t sum) { sums.push_back(sum); };
    const uint32_t FRAMES = 600;
    uint32_t spoiled = 0;
    CInputMessage honest = {};
    honest.from = 1;
    for (uint32_t f = 0; f < FRAMES; f++) {
        // Peer 1's controls for frames up to f + 1, the last ROLLBACK_SEND of them; frame 0
        // lies within the delay and is never sent.
        const uint32_t last = f + 1;
        honest.frame = f;
        honest.ack = static_cast<int32_t>(f);
        honest.first = last + 1 > ROLLBACK_SEND ? last + 1 - ROLLBACK_SEND : 1;
        honest.count = static_cast<int32_t>(last + 1 - honest.first);
        for (int32_t i = 0; i < honest.count; i++)
            honest.inputs[i] =
                madeupcontrols(101, owned[1], honest.first + static_cast<uint32_t>(i));
        if (f >= 20 && f % 20 == 0) {
            const BadCase& bad = cases[(f / 20) % (sizeof cases / sizeof cases[0])];
            SCOPED_TRACE(bad.what);
            CInputMessage m = honest;
            bad.spoil(m, f);
            const uint32_t before = me.stats.dropped;
            me.receive(m);
            EXPECT_EQ(me.stats.dropped, before + 1) << bad.what;
            spoiled++;
        }
        const uint32_t before = me.stats.dropped;
        me.receive(honest);
        ASSERT_EQ(me.stats.dropped, before) << "the honest message of frame " << f;
        ASSERT_TRUE(me.advance(madeupcontrols(100, owned[0], f + 1)));
    }
    EXPECT_EQ(me.stats.dropped, spoiled);
    EXPECT_GE(spoiled, static_cast<uint32_t>(sizeof cases / sizeof cases[0]));

    start.restore();
    ASSERT_GE(sums.size(), FRAMES - 1);
    for (uint32_t f = 0; f < sums.size(); f++) {
        const CFrameControls c =
            f < 1 ? 0
                  : static_cast<CFrameControls>(madeupcontrols(100, owned[0], f) |
                                                madeupcontrols(101, owned[1], f));
        stepframe(c);
        ASSERT_EQ(sums[f], matchchecksum()) << "frame " << f;
    }
}

// Peer 0's copy of the others' controls as one of them would send it: frames up to last
// that it has, the latest ROLLBACK_SEND of them; the frames within the delay are never sent.
CInputMessage honestmessage(int from, uint32_t seed, CFrameControls owned, int delay,
                            uint32_t last) {
    CInputMessage m = {};
    m.from = from;
    m.frame = last;
    m.ack = -1;
    const uint32_t lowest = static_cast<uint32_t>(delay);
    m.first = last + 1 >= lowest + ROLLBACK_SEND ? last + 1 - ROLLBACK_SEND : lowest;
    m.count = last + 1 > m.first ? static_cast<int32_t>(last + 1 - m.first) : 0;
    for (int32_t i = 0; i < m.count; i++)
        m.inputs[i] = madeupcontrols(seed, owned, m.first + static_cast<uint32_t>(i));
    return m;
}

// A peer dropped at frame F: its players become computer players (or leave) at the start
// of F and its controls are empty from there. A peer told of the drop before F and one
// told ten frames after it, which has to go back, confirm the same frames; before F they
// are those of the plain run, and from F the drop shows.
TEST_F(RollbackTest, DroppedPeerLeavesAtOneFrame) {
    struct Case {
        bool tocomputer;
        const char* mode;
    };
    const Case cases[] = {{true, "frag"}, {false, "chicken"}, {false, "lives"}};
    const int PEERS = 3, GONE = 2, DELAY = 1;
    const uint32_t F = 300, LATE = F + 10, FRAMES = 600;
    CFrameControls owned[ROLLBACK_PEERS] = {};
    for (int p = 0; p < PEERS; p++)
        owned[p] = ownedby(p, PEERS);
    const uint32_t seeds[PEERS] = {500, 501, 502};
    auto truecontrols = [&](uint32_t f, bool dropped) {
        CFrameControls c = 0;
        for (int p = 0; p < PEERS; p++)
            if (f >= DELAY && !(dropped && p == GONE && f >= F))
                c = static_cast<CFrameControls>(c | madeupcontrols(seeds[p], owned[p], f));
        return c;
    };
    CFrameControls lastcontrols[DROPCONTROLS];
    for (int i = 0; i < DROPCONTROLS; i++)
        lastcontrols[i] =
            madeupcontrols(seeds[GONE], owned[GONE], F - DROPCONTROLS + static_cast<uint32_t>(i));
    size_t level = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.tocomputer ? ", to computer" : ", leaving"));
        loadshippedlevel(shippedlevels()[level++ % shippedlevels().size()]);
        std::unique_ptr<CMode> mode = makemode(c.mode);
        startmatch(mode.get(), 0, 99);
        CMatchSnapshot start;
        start.save();
        // early learns of the drop at once, late only after simulating past F.
        CRollback early(PEERS, 0, owned, DELAY, c.tocomputer),
            late(PEERS, 0, owned, DELAY, c.tocomputer);
        CRollback* both[2] = {&early, &late};
        CMatchSnapshot live[2];
        std::vector<uint64_t> sums[2];
        for (int k = 0; k < 2; k++) {
            both[k]->onconfirmed = [&sums, k](uint32_t, uint64_t sum) { sums[k].push_back(sum); };
            live[k].save();
        }
        for (uint32_t f = 0; f < FRAMES; f++) {
            for (int k = 0; k < 2; k++) {
                CRollback& r = *both[k];
                if (f == (k == 0 ? 0 : LATE)) {
                    ASSERT_TRUE(r.drop(GONE, F, lastcontrols, DROPCONTROLS));
                    EXPECT_FALSE(r.drop(GONE, F, lastcontrols, 0)) << "dropped once";
                }
                for (int q = 1; q < PEERS; q++) {
                    // The peer gone sent nothing from F on.
                    const uint32_t last = q == GONE ? std::min(f + DELAY, F - 1) : f + DELAY;
                    r.receive(honestmessage(q, seeds[q], owned[q], DELAY, last));
                }
                live[k].restore();
                ASSERT_TRUE(r.advance(madeupcontrols(seeds[0], owned[0], f + DELAY)))
                    << "peer " << k << ", frame " << f;
                live[k].save();
            }
        }
        EXPECT_FALSE(early.drop(0, F, lastcontrols, 0)) << "a peer never drops itself";
        EXPECT_EQ(early.stats.rollbacks, 0u);
        EXPECT_GE(late.stats.deepest, LATE - F) << "the late peer went back to the drop";
        EXPECT_EQ(early.stats.dropped + late.stats.dropped, 0u);
        ASSERT_GE(sums[0].size(), FRAMES - 1);
        ASSERT_GE(sums[1].size(), FRAMES - 1);
        for (uint32_t f = 0; f < FRAMES - 1; f++) {
            ASSERT_EQ(sums[0][f], sums[1][f]) << "frame " << f;
            ASSERT_EQ(early.confirmedcontrols(f), truecontrols(f, true)) << "frame " << f;
            ASSERT_EQ(late.confirmedcontrols(f), truecontrols(f, true)) << "frame " << f;
        }
        // Before F the plain run; at F the drop changes the match.
        start.restore();
        for (uint32_t f = 0; f <= F; f++) {
            stepframe(truecontrols(f, false));
            if (f < F) {
                ASSERT_EQ(matchchecksum(), sums[0][f]) << "frame " << f;
            }
        }
        EXPECT_NE(matchchecksum(), sums[0][F]) << "the drop shows at its frame";
        live[0].restore();
        for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
            const CPlayer* p = snapshotplayer(slot);
            const bool gone = slotcontrols(owned[GONE], slot) != 0;
            if (c.tocomputer) {
                ASSERT_NE(p, nullptr) << "slot " << slot;
                EXPECT_EQ(p->cpu, gone) << "slot " << slot;
            } else if (gone) {
                EXPECT_EQ(p, nullptr) << "slot " << slot;
            }
        }
        cleanupmatch();
    }
}

// A peer that hears nothing from the others runs the ring out and then stalls, without
// simulating or taking controls, until their controls come.
TEST_F(RollbackTest, SilentPeerStallsAtTheRing) {
    loadshippedlevel(shippedlevels()[0]);
    std::unique_ptr<CMode> mode = makemode("nolimit");
    startmatch(mode.get(), 4, 5);
    const CFrameControls owned[2] = {ownedby(0, 2), ownedby(1, 2)};
    CRollback me(2, 0, owned, 1);
    int advanced = 0;
    for (int i = 0; i < 3 * ROLLBACK_RING; i++)
        advanced += me.advance(0);
    // Frame 0 is confirmed by the delay; the ring reaches ROLLBACK_RING frames past it.
    EXPECT_EQ(advanced, ROLLBACK_RING + 1);
    EXPECT_EQ(me.stats.stalls, static_cast<uint32_t>(3 * ROLLBACK_RING - advanced));
    EXPECT_EQ(me.confirmed(), 0);
    const uint64_t frozen = matchchecksum();
    EXPECT_FALSE(me.advance(0));
    EXPECT_EQ(matchchecksum(), frozen);

    CInputMessage m = {};
    m.from = 1;
    m.frame = 10;
    m.ack = 5;
    m.first = 1;
    m.count = ROLLBACK_SEND;
    me.receive(m);
    EXPECT_TRUE(me.advance(0));
    // Every simulated frame is confirmed now, with the guesses (nothing held) right.
    EXPECT_EQ(me.confirmed(), static_cast<int64_t>(me.frame()) - 1);
    EXPECT_EQ(me.stats.rollbacks, 0u);
}

} // namespace
