// Online sessions of two to four machines in one process over ENet on 127.0.0.1: hello,
// welcome and refusals, the host's terms and their refusal, matches whose machines agree
// on every confirmed frame, and how a match ends: a machine leaving or vanishing, the
// host leaving or vanishing, and machines out of step. Each machine has its own copy of
// the match, put in place for its turn. Every loop is bounded in count and in time.

#include "core/settings.h"
#include "match/checksum.h"
#include "match/framestep.h"
#include "match/match.h"
#include "match/snapshot.h"
#include "online/onlinesession.h"
#include "online/onlinewire.h"
#include "player/player.h"
#include "support/headlessmatch.h"
#include "support/matchrun.h"

#include <enet/enet.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const LOOPBACK = "127.0.0.1";

// Frames of the matches that check every confirmed frame; the address checker makes each
// snapshot slow, and its build plays shorter ones.
#if defined(__SANITIZE_ADDRESS__)
const size_t MATCH_FRAMES = 240;
#else
const size_t MATCH_FRAMES = 600;
#endif

// One machine of a test: its session, its own copy of the match and what it confirmed.
struct Machine {
    COnlineSession session;
    CMatchSnapshot live;
    uint32_t seed = 0;          // of its made-up controls
    std::vector<uint64_t> sums; // checksum after each confirmed frame
    bool vanished = false;      // no longer serviced: its packets stop, as a crash would
    int stepped = 0;            // frames simulated for it
    int owed = 0;               // ticks missed, made up in the next
};

typedef std::vector<std::unique_ptr<Machine>> Machines;

// Something else serviced with the machines: a hand-made machine of one test.
std::function<void()> alsoservice;

// Services every machine still there until done says so, at most tries rounds and
// seconds seconds; true when done.
bool pump(Machines& ms, const std::function<bool()>& done, int tries = 2000, int seconds = 5) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < tries && !done(); i++) {
        for (size_t k = 0; k < ms.size(); k++)
            if (!ms[k]->vanished) ms[k]->session.service(k == 0 ? 1 : 0);
        if (alsoservice) alsoservice();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) break;
    }
    return done();
}

// The players' names of the machines of a test, the host's first.
const char* const NAMES[] = {"Anna", "Bo", "Cy", "Di"};

// A host and joiners joiners, every joiner welcomed.
Machines connect(int joiners) {
    Machines ms;
    for (int i = 0; i <= joiners; i++) {
        ms.emplace_back(new Machine);
        ms.back()->seed = 300u + static_cast<uint32_t>(i);
        ms.back()->session.setname(NAMES[i]);
    }
    EXPECT_TRUE(ms[0]->session.host(LOOPBACK, 0)) << ms[0]->session.line();
    EXPECT_NE(ms[0]->session.port(), 0);
    for (int i = 1; i <= joiners; i++)
        EXPECT_TRUE(ms[i]->session.join(LOOPBACK, ms[0]->session.port())) << ms[i]->session.line();
    EXPECT_TRUE(pump(ms, [&] {
        for (auto& m : ms)
            if (m->session.state() != ONLINE_WAITING || m->session.machines() != joiners + 1)
                return false;
        return true;
    })) << "every joiner welcomed";
    return ms;
}

COnlineTerms matchterms(int cpus, bool tocomputer = true) {
    COnlineTerms t;
    CMatchSettings& h = t.header;
    memset(h.gameversion, 0, sizeof h.gameversion);
    strcpy(h.gameversion, DEMO_GAMEVERSION);
    h.numplayers = 4;
    h.numcpus = cpus;
    h.modeindex = 0;
    h.limit = 0;
    h.winnertimer = 0;
    h.seed = 4711;
    memset(h.levelname, 0, sizeof h.levelname);
    strcpy(h.levelname, "maps/test.map");
    h.levelhash = 0x5eed;
    h.tilesethash = 0x7115;
    t.delay = 1;
    t.droppedtocomputer = tocomputer;
    return t;
}

bool allplaying(Machines& ms) {
    for (auto& m : ms)
        if (!m->vanished && m->session.state() != ONLINE_PLAYING) return false;
    return true;
}

// A machine made by hand from packets, to send what an honest one never would: it joins,
// takes the terms, and sends empty controls for its slots in time to keep the match going.
struct Rogue {
    ENetHost* host = nullptr;
    ENetPeer* link = nullptr;
    int index = 0;
    int round = 0;
    bool playing = false;
    bool sayshello = true;      // false: a stranger that never says who it is
    std::vector<uint8_t> hello; // the bytes of its hello when not the usual one
    uint32_t sequence = 0;
    uint32_t sentupto = 0;          // the last frame of its controls sent
    std::vector<uint8_t> lastsent;  // its last input packet, to send again
    std::vector<uint8_t> lastbytes; // the bytes of the last packet it got

    ~Rogue() {
        if (host) enet_host_destroy(host);
    }
    bool join(uint16_t port) {
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress a;
        enet_address_set_host(&a, LOOPBACK);
        a.port = port;
        link = host ? enet_host_connect(host, &a, 2, 0) : nullptr;
        return link != nullptr;
    }
    void send(const std::vector<uint8_t>& bytes, bool reliable) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                           reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(link, reliable ? 0 : 1, p);
        enet_host_flush(host);
    }
    void send(const CPacket& p) { send(encodepacket(p), p.kind != PACKET_INPUT); }
    void service() {
        ENetEvent e;
        for (int n = 0; n < 64 && enet_host_service(host, &e, 0) > 0; n++) {
            if (e.type == ENET_EVENT_TYPE_CONNECT && sayshello && !hello.empty()) send(hello, true);
            if (e.type == ENET_EVENT_TYPE_CONNECT && sayshello && hello.empty()) {
                CPacket usual;
                usual.kind = PACKET_HELLO;
                strcpy(usual.version, DEMO_GAMEVERSION);
                send(usual);
            }
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            CPacket p;
            if (parsepacket(e.packet->data, e.packet->dataLength, &p) == PARSE_OK) {
                if (p.kind == PACKET_WELCOME || p.kind == PACKET_START) index = p.peerindex;
                if (p.kind == PACKET_START) {
                    CPacket ready;
                    ready.kind = PACKET_READY;
                    ready.round = round = p.round;
                    send(ready);
                }
                if (p.kind == PACKET_GO) playing = true;
            }
            enet_packet_destroy(e.packet);
        }
    }
    // Its empty controls up to frame last, to every other machine; the frames within
    // the delay are never sent.
    CPacket input(int to, uint32_t last, int delay) {
        CPacket p;
        p.kind = PACKET_INPUT;
        p.input.sequence = ++sequence;
        p.input.to = to;
        p.input.from = index;
        p.input.frame = last;
        p.input.ack = -1;
        const uint32_t lowest = static_cast<uint32_t>(delay);
        p.input.first = last + 1 >= lowest + ROLLBACK_SEND ? last + 1 - ROLLBACK_SEND : lowest;
        p.input.count = static_cast<int32_t>(last + 1 - p.input.first);
        return p;
    }
    void keepup(int peers, uint32_t last, int delay) {
        if (!playing) return;
        for (int to = 0; to < peers; to++) {
            if (to == index) continue;
            const CPacket p = input(to, last, delay);
            lastsent = encodepacket(p);
            send(lastsent, false);
        }
        sentupto = last;
    }
};

class LoopbackTest : public CHeadlessMatchTest {
  protected:
    void TearDown() override {
        alsoservice = nullptr;
        CHeadlessMatchTest::TearDown();
    }

    // Starts the match on every machine and gives each its copy of the same start.
    void begin(Machines& ms, const COnlineTerms& t, const char* modename, size_t level) {
        ASSERT_TRUE(ms[0]->session.start(t)) << ms[0]->session.line();
        ASSERT_TRUE(pump(ms, [&] { return allplaying(ms); })) << "the match began everywhere";
        loadshippedlevel(shippedlevels()[level % shippedlevels().size()]);
        mode = makemode(modename);
        if (modelimit && mode->limitfield()) *mode->limitfield() = modelimit;
        startmatch(mode.get(), t.header.numcpus, t.header.seed);
        start.save();
        for (auto& m : ms) {
            Machine* mp = m.get();
            m->session.onconfirmed = [mp](uint32_t f, uint64_t sum) {
                EXPECT_EQ(f, mp->sums.size()) << "confirmed frames come once, in order";
                mp->sums.push_back(sum);
            };
            m->live.save();
        }
    }

    // One displayed frame of every machine still there, its match put in place for it.
    // Joiners miss a tick now and then and catch up in the next, as a busy machine
    // would, so that inputs come late and the others go back for them.
    void tick(Machines& ms, const std::function<void(int)>& before = nullptr) {
        ticks++;
        if (alsoservice) alsoservice();
        for (size_t k = 0; k < ms.size(); k++) {
            Machine& m = *ms[k];
            if (m.vanished) continue;
            if (m.session.state() != ONLINE_PLAYING) {
                m.session.service(0);
                continue;
            }
            const bool busy = k > 0 && ticks % (3 + k) == 0;
            if (busy) {
                m.owed++;
                continue;
            }
            m.live.restore();
            for (int i = 0; i <= m.owed && m.session.state() == ONLINE_PLAYING; i++) {
                if (before) before(static_cast<int>(k));
                const COnlineTerms& t = m.session.terms();
                const uint32_t f = m.session.rollback().frame() + static_cast<uint32_t>(t.delay);
                m.stepped += m.session.step(madeupcontrols(m.seed, t.owned[m.session.me()], f));
            }
            m.owed = 0;
            m.live.save();
        }
    }

    // Ticks until every machine still playing confirmed frames frames or none plays.
    bool run(Machines& ms, size_t frames, int seconds = 20,
             const std::function<void(int)>& before = nullptr) {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 40 * static_cast<int>(frames) + 4000; i++) {
            bool done = true;
            for (auto& m : ms)
                if (!m->vanished && m->session.state() == ONLINE_PLAYING && m->sums.size() < frames)
                    done = false;
            if (done) return true;
            tick(ms, before);
            // Half a millisecond a frame: thirty times the game's pace, still slower than
            // the loopback's packets.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(seconds))
                return false;
        }
        return false;
    }

    // The controls every machine means for frame f, as one run alone is given them.
    static CFrameControls truecontrols(const Machines& ms, const COnlineTerms& t, uint32_t f) {
        if (f < static_cast<uint32_t>(t.delay)) return 0;
        CFrameControls c = 0;
        // Watchers, after the machines of the match, play nothing.
        for (size_t p = 0; p < ms.size() && p < static_cast<size_t>(t.peers); p++)
            c = static_cast<CFrameControls>(c | madeupcontrols(ms[p]->seed, t.owned[p], f));
        return c;
    }

    // Every machine's confirmed frames against one plain run of the true controls.
    void checkplainrun(const Machines& ms, size_t frames) {
        const COnlineTerms& t = ms[0]->session.terms();
        start.restore();
        for (uint32_t f = 0; f < frames; f++) {
            stepframe(truecontrols(ms, t, f));
            const uint64_t sum = matchchecksum();
            for (size_t p = 0; p < ms.size(); p++) {
                ASSERT_GT(ms[p]->sums.size(), f) << "machine " << p;
                ASSERT_EQ(ms[p]->sums[f], sum) << "machine " << p << " differs at frame " << f;
            }
        }
    }

    // The machines still there all dropped peer gone at the same frame, say so by its
    // name and why (how: " left" or "'s connection was lost"), and agree on every frame
    // they confirmed, the drop's frames too.
    static void expectsamedrop(const Machines& ms, int gone, int machinesleft,
                               const char* how = " left") {
        const std::string line = std::string(NAMES[gone]) + how;
        EXPECT_STREQ(ms[0]->session.line(), line.c_str());
        const int64_t frame = ms[0]->session.lineframe();
        ASSERT_GT(frame, 0) << "the log learns the frame of the drop";
        size_t common = SIZE_MAX;
        for (const auto& m : ms) {
            if (m->vanished) continue;
            EXPECT_STREQ(m->session.line(), line.c_str());
            EXPECT_EQ(m->session.lineframe(), frame);
            EXPECT_EQ(m->session.state(), ONLINE_PLAYING);
            EXPECT_EQ(m->session.machines(), machinesleft);
            EXPECT_TRUE(m->session.rollback().dropped(gone));
            // The controls still on their way to the machine gone are not bad packets.
            const CPacketCounts& n = m->session.counts();
            EXPECT_EQ(n.malformed + n.oversized + n.replayed + n.unknown + n.outofrange, 0u);
            common = std::min(common, m->sums.size());
        }
        ASSERT_GT(common, static_cast<size_t>(frame) + 100) << "frames confirmed past the drop";
        for (size_t f = 0; f < common; f++) {
            for (const auto& m : ms) {
                if (m->vanished) continue;
                ASSERT_EQ(m->sums[f], ms[0]->sums[f])
                    << "frame " << f << " (drop at " << frame << ")";
            }
        }
    }

    std::unique_ptr<CMode> mode;
    int32_t modelimit = 0; // the mode's limit in the matches begun, 0 for makemode's
    CMatchSnapshot start;
    uint64_t ticks = 0;
};

TEST_F(LoopbackTest, JoinersAreWelcomedAndDealtTheHumanSlots) {
    struct Case {
        int joiners;
        int cpus;
        CFrameControls owned[ROLLBACK_PEERS];
    };
    const Case cases[] = {
        {1, 0, {0x1c7, 0xe38, 0, 0}},     // slots 1 and 3, 2 and 4
        {1, 2, {0x007, 0x038, 0, 0}},     // the computer's slots 3 and 4 belong to nobody
        {2, 0, {0xe07, 0x038, 0x1c0, 0}}, // the fourth slot comes round to the host
        {3, 0, {0x007, 0x038, 0x1c0, 0xe00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.joiners) + " joiners, " + std::to_string(c.cpus) + " cpus");
        Machines ms = connect(c.joiners);
        ASSERT_FALSE(HasFailure());
        const COnlineTerms t = matchterms(c.cpus);
        ASSERT_TRUE(ms[0]->session.start(t));
        ASSERT_TRUE(pump(ms, [&] { return allplaying(ms); }));
        for (size_t p = 0; p < ms.size(); p++) {
            const COnlineSession& s = ms[p]->session;
            EXPECT_EQ(s.me(), static_cast<int>(p));
            EXPECT_EQ(s.machines(), c.joiners + 1);
            EXPECT_EQ(s.terms().peers, c.joiners + 1);
            EXPECT_EQ(s.terms().header.seed, 4711u);
            EXPECT_STREQ(s.terms().header.levelname, "maps/test.map");
            EXPECT_EQ(s.terms().header.levelhash, 0x5eedu);
            for (int q = 0; q < ROLLBACK_PEERS; q++)
                EXPECT_EQ(s.terms().owned[q], c.owned[q]) << "machine " << p << ", peer " << q;
            EXPECT_STREQ(s.line(), "");
        }
    }
}

// A start with nobody to play with is refused; the host keeps waiting.
TEST_F(LoopbackTest, StartWithNobodyJoinedIsRefused) {
    COnlineSession h;
    ASSERT_TRUE(h.host(LOOPBACK, 0));
    EXPECT_FALSE(h.start(matchterms(0)));
    EXPECT_STREQ(h.line(), "nobody has joined yet");
    EXPECT_EQ(h.state(), ONLINE_WAITING);
}

// A port another program holds is refused with a line naming it, for every address and
// for one address alike.
TEST_F(LoopbackTest, HostingOnATakenPortSaysWhich) {
    const int taken = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t size = sizeof at;
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&at), &size), 0);
    const unsigned port = ntohs(at.sin_port);
    struct Case {
        const char* address;
        std::string line;
    } cases[] = {
        {nullptr,
         "cannot listen on UDP port " + std::to_string(port) + ": is another program using it?"},
        {"",
         "cannot listen on UDP port " + std::to_string(port) + ": is another program using it?"},
        {LOOPBACK, std::string("cannot listen on ") + LOOPBACK + " port " + std::to_string(port)},
    };
    for (const Case& c : cases) {
        COnlineSession h;
        EXPECT_FALSE(h.host(c.address, static_cast<uint16_t>(port)));
        EXPECT_EQ(std::string(h.line()), c.line) << (c.address ? c.address : "no address");
    }
    close(taken);
}

// An IPv6 address, typed on the join line, is refused with the reason before any packet.
TEST_F(LoopbackTest, IPv6AddressesAreRefusedWithTheReason) {
    for (const char* address : {"::1", "fe80::1%lo", "2001:db8::7"}) {
        COnlineSession j;
        EXPECT_FALSE(j.join(address, 24680)) << address;
        EXPECT_STREQ(j.line(), "IPv6 addresses are refused: the network speaks IPv4 only")
            << address;
    }
}

// A joiner with no host at the address gives up after twice the silence allowed.
TEST_F(LoopbackTest, NoHostIsGivenUp) {
    COnlineSession nobody; // holds a port, never serviced: nothing answers there
    ASSERT_TRUE(nobody.host(LOOPBACK, 0));
    const uint16_t port = nobody.port();
    Machines ms;
    ms.emplace_back(new Machine);
    COnlineSession& j = ms[0]->session;
    ASSERT_TRUE(j.join(LOOPBACK, port));
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump(
        ms, [&] { return j.state() == ONLINE_ENDED; }, 20000, 10));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    EXPECT_STREQ(j.line(), "the host did not answer");
    EXPECT_GE(seconds, 2 * ONLINE_DROPMS / 1000.0 - 0.1);
    EXPECT_LT(seconds, 2 * ONLINE_DROPMS / 1000.0 + 1.0);
}

// Refusals at hello and at the terms, each shown on both sides; the others go on.
// A hello may reach a host still finishing its half of the handshake and be lost to it:
// a joiner not answered says it again, about once a second and no more, and still gives
// up at its time.
TEST_F(LoopbackTest, AnUnansweredJoinerSaysHelloAgainUntilItGivesUp) {
    ENetAddress a;
    enet_address_set_host(&a, LOOPBACK);
    a.port = 0;
    ENetHost* mute = enet_host_create(&a, 2, 2, 0, 0); // takes the connection, says nothing
    ASSERT_NE(mute, nullptr);
    ENetAddress bound;
    ASSERT_EQ(enet_socket_get_address(mute->socket, &bound), 0);
    Machines ms;
    ms.emplace_back(new Machine);
    COnlineSession& j = ms[0]->session;
    j.setname("Bo");
    ASSERT_TRUE(j.join(LOOPBACK, bound.port));
    int hellos = 0, others = 0;
    alsoservice = [&] {
        ENetEvent e;
        while (enet_host_service(mute, &e, 0) > 0) {
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            CPacket p;
            const bool hello = parsepacket(e.packet->data, e.packet->dataLength, &p) == PARSE_OK &&
                               p.kind == PACKET_HELLO && strcmp(p.name, "Bo") == 0;
            (hello ? hellos : others)++;
            enet_packet_destroy(e.packet);
        }
    };
    const auto begun = std::chrono::steady_clock::now();
    const bool ended = pump(
        ms, [&] { return j.state() == ONLINE_ENDED; }, 20000, 10);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    alsoservice = nullptr;
    enet_host_destroy(mute);
    ASSERT_TRUE(ended);
    EXPECT_STREQ(j.line(), "the host did not answer");
    EXPECT_LT(seconds, 2 * ONLINE_DROPMS / 1000.0 + 1.0);
    // Once at the connection and about once a second after, in the six seconds.
    EXPECT_GE(hellos, 4);
    EXPECT_LE(hellos, 8);
    EXPECT_EQ(others, 0);
}

TEST_F(LoopbackTest, RefusalsAreShownOnBothSides) {
    struct Case {
        const char* what;
        int joiners;         // welcomed before the one refused
        bool afterstart;     // the one refused comes once the match has begun
        const char* version; // of the one refused
        bool declines;       // the one refused finds the terms wrong
        const char* joinerline;
        const char* hostline;
    };
    const Case cases[] = {
        {"another game version", 1, false, "1.09", false,
         "the host refused: its game version is not 1.09",
         "refused Odd: its game version 1.09 is not " DEMO_GAMEVERSION},
        {"a fifth machine", 3, false, DEMO_GAMEVERSION, false,
         "the host refused: its match is full", "refused Odd: the match is full"},
        {"a machine after the start", 1, true, DEMO_GAMEVERSION, false,
         "the host refused: its match has begun", "refused Odd: the match has begun"},
        {"a level that differs", 2, false, DEMO_GAMEVERSION, true,
         "the host refused: its level maps/test.map differs from this one",
         "refused Odd: its level maps/test.map differs from this one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machines ms = connect(c.joiners);
        ASSERT_FALSE(HasFailure());
        const COnlineTerms t = matchterms(0);
        if (c.afterstart) {
            ASSERT_TRUE(ms[0]->session.start(t));
            ASSERT_TRUE(pump(ms, [&] { return allplaying(ms); }));
        }
        ms.emplace_back(new Machine);
        COnlineSession& odd = ms.back()->session;
        odd.version = c.version;
        odd.setname("Odd");
        if (c.declines)
            odd.acceptterms = [](const COnlineTerms& terms, char* why, size_t size) {
                snprintf(why, size, "its level %s differs from this one", terms.header.levelname);
                return false;
            };
        ASSERT_TRUE(odd.join(LOOPBACK, ms[0]->session.port()));
        if (c.declines) {
            ASSERT_TRUE(pump(ms, [&] { return odd.state() == ONLINE_WAITING; }));
            ASSERT_TRUE(ms[0]->session.start(t));
        }
        ASSERT_TRUE(pump(ms, [&] { return odd.state() == ONLINE_ENDED; }));
        EXPECT_STREQ(odd.line(), c.joinerline);
        ASSERT_TRUE(pump(ms, [&] { return strcmp(ms[0]->session.line(), c.hostline) == 0; }))
            << ms[0]->session.line();
        ms.pop_back();
        if (c.declines) {
            // The others play without it, the slots dealt again among them.
            ASSERT_TRUE(pump(ms, [&] { return allplaying(ms); }));
            for (auto& m : ms) {
                EXPECT_EQ(m->session.terms().peers, c.joiners + 1);
                EXPECT_EQ(m->session.machines(), c.joiners + 1);
            }
            EXPECT_EQ(ms[0]->session.terms().owned[0], 0xe07);
        }
        for (size_t p = 0; p < ms.size(); p++)
            EXPECT_EQ(ms[p]->session.state(),
                      c.afterstart || c.declines ? ONLINE_PLAYING : ONLINE_WAITING)
                << "machine " << p;
    }
}

// Every name that arrives passes the filter a typed one does: what the font cannot draw
// is left out, blanks trimmed, and a name with nothing left is "player". A hello too
// large for its kind is refused and counted, and its machine is never welcomed.
TEST_F(LoopbackTest, NamesAreFilteredOnArrival) {
    struct Case {
        const char* what;
        std::string name;  // the bytes of the hello's name field, NUL-padded to 12
        size_t extra;      // bytes more than a hello has
        const char* shown; // the name in the host's roster, or null: refused
        uint32_t CPacketCounts::*counter;
    };
    const Case cases[] = {
        {"control characters", std::string("An\x01n\ta\x1b"), 0, "Anna", nullptr},
        {"outside the font", "Zo\xc3\xab\x7f", 0, "Zo", nullptr},
        {"exactly 12", "Christabella", 0, "Christabella", nullptr},
        {"blanks round it", "  Bo  ", 0, "Bo", nullptr},
        {"nothing left", "\x01\x02\xff", 0, "player", nullptr},
        {"13 characters", "Christabellas", 1, nullptr, &CPacketCounts::malformed},
        {"10 kB", std::string(10240 - 19, 'a'), 10240 - 31, nullptr, &CPacketCounts::oversized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machines ms = connect(0);
        ms[0]->session.setname("Host");
        Rogue rogue;
        std::vector<uint8_t> hello = {'B', 'F', PACKET_HELLO};
        hello.insert(hello.end(), DEMO_GAMEVERSION, DEMO_GAMEVERSION + strlen(DEMO_GAMEVERSION));
        hello.resize(3 + PACKET_VERSIONSIZE, 0);
        hello.insert(hello.end(), c.name.begin(), c.name.end());
        hello.resize(3 + PACKET_VERSIONSIZE + PACKET_NAMESIZE + c.extra, 0);
        rogue.hello = hello;
        ASSERT_TRUE(rogue.join(ms[0]->session.port()));
        alsoservice = [&] { rogue.service(); };
        const COnlineSession& h = ms[0]->session;
        if (c.shown) {
            ASSERT_TRUE(pump(ms, [&] { return h.roster().machines == 2; }));
            EXPECT_STREQ(h.roster().names[1], c.shown);
            EXPECT_STREQ(h.machinename(1), c.shown);
            EXPECT_STREQ(h.roster().names[0], "Host");
        } else {
            ASSERT_TRUE(pump(ms, [&] { return h.counts().*c.counter == 1; }));
            pump(
                ms, [] { return false; }, 50, 1); // a welcome would have come by now
            EXPECT_EQ(h.machines(), 1);
            EXPECT_EQ(rogue.index, 0) << "never welcomed";
        }
        alsoservice = nullptr;
    }
}

// A game from before names says hello with its version alone: the host still tells it
// that its version differs, and calls it "player".
TEST_F(LoopbackTest, AGameFromBeforeNamesIsToldItsVersionDiffers) {
    Machines ms = connect(0);
    Rogue rogue;
    std::vector<uint8_t> hello = {'B', 'F', PACKET_HELLO, '1', '.', '0', '9'};
    hello.resize(3 + PACKET_VERSIONSIZE, 0);
    rogue.hello = hello;
    ASSERT_TRUE(rogue.join(ms[0]->session.port()));
    alsoservice = [&] { rogue.service(); };
    const std::string line = "refused player: its game version 1.09 is not " DEMO_GAMEVERSION;
    EXPECT_TRUE(pump(ms, [&] { return ms[0]->session.line() == line; })) << ms[0]->session.line();
    const CPacketCounts& n = ms[0]->session.counts();
    EXPECT_EQ(n.malformed + n.oversized + n.unknown, 0u);
    alsoservice = nullptr;
}

// The roster is the same on every machine: the names, the slots the start would deal,
// the round trips the host measured, and the host's choice of level, mode and limit,
// which a joiner shows instead of its own. It follows machines leaving and a new choice,
// and goes on in the match.
TEST_F(LoopbackTest, TheRosterIsTheSameOnEveryMachine) {
    Machines ms = connect(2);
    ASSERT_FALSE(HasFailure());
    ms[0]->session.setchoice(4, 1, 2, 5, "arena.map");
    auto same = [&](const CRoster& a, const CRoster& b) {
        if (a.machines != b.machines || a.players != b.players || a.computers != b.computers ||
            a.mode != b.mode || a.limit != b.limit || strcmp(a.level, b.level) != 0)
            return false;
        for (int i = 0; i < a.machines; i++)
            if (strcmp(a.names[i], b.names[i]) != 0 || a.slots[i] != b.slots[i] ||
                a.pings[i] != b.pings[i])
                return false;
        return true;
    };
    auto everywhere = [&](int machines) {
        return pump(ms, [&] {
            for (auto& m : ms)
                if (!m->vanished && (m->session.roster().machines != machines ||
                                     !same(m->session.roster(), ms[0]->session.roster())))
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(everywhere(3));
    const CRoster& r = ms[1]->session.roster();
    EXPECT_STREQ(r.names[0], "Anna");
    EXPECT_STREQ(r.names[1], "Bo");
    EXPECT_STREQ(r.names[2], "Cy");
    // Four players, the computer in slot 4: slots 1, 2 and 3 dealt in turn.
    EXPECT_EQ(r.slots[0], 0x1);
    EXPECT_EQ(r.slots[1], 0x2);
    EXPECT_EQ(r.slots[2], 0x4);
    EXPECT_EQ(r.pings[0], 0) << "the host's own";
    for (int i = 1; i < 3; i++)
        EXPECT_LT(r.pings[i], 400) << "a loopback round trip, measured: ENet starts from 500";
    EXPECT_EQ(r.players, 4);
    EXPECT_EQ(r.computers, 1);
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.limit, 5);
    EXPECT_STREQ(r.level, "arena.map");
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(ms[k]->session.me(), k);
        EXPECT_STREQ(ms[2]->session.machinename(k), NAMES[k]);
    }

    // A new choice reaches everybody, and so does the host's new name.
    ms[0]->session.setchoice(2, 0, 1, 60, "docks.map");
    ms[0]->session.setname("Annika");
    ASSERT_TRUE(everywhere(3));
    EXPECT_STREQ(ms[2]->session.machinename(0), "Annika");
    EXPECT_EQ(ms[2]->session.roster().mode, 1);
    EXPECT_EQ(ms[2]->session.roster().limit, 60);
    EXPECT_STREQ(ms[2]->session.roster().level, "docks.map");
    // Two players: slot 1 for the host, slot 2 for Bo, none for Cy.
    EXPECT_EQ(ms[2]->session.roster().slots[2], 0);

    // Bo leaves before the start: Cy moves up, as the start would number it.
    ms[1]->session.leave();
    ms[1]->vanished = true;
    ASSERT_TRUE(everywhere(2));
    EXPECT_STREQ(ms[2]->session.roster().names[1], "Cy");
    EXPECT_EQ(ms[2]->session.me(), 1);
    ms.erase(ms.begin() + 1);

    // In the match the roster still comes, the peers of the match with their names.
    ms[0]->session.setchoice(4, 0, 0, 10, "docks.map");
    ASSERT_TRUE(everywhere(2));
    begin(ms, matchterms(0), "frag", 1);
    ASSERT_TRUE(run(ms, 100));
    ASSERT_TRUE(everywhere(2));
    EXPECT_STREQ(ms[1]->session.roster().names[1], "Cy");
    EXPECT_STREQ(ms[1]->session.machinename(0), "Annika");
    cleanupmatch();
}

// Matches of two, three and four machines: every joiner's controls go through the host,
// and every machine's confirmed frames are those of one run alone.
TEST_F(LoopbackTest, MachinesAgreeOnEveryConfirmedFrame) {
    struct Case {
        int joiners;
        int cpus;
        const char* mode;
    };
    const Case cases[] = {{1, 2, "chicken"}, {2, 0, "frag"}, {3, 0, "lives"}};
    const size_t FRAMES = MATCH_FRAMES;
    size_t level = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.joiners + 1) + " machines");
        Machines ms = connect(c.joiners);
        ASSERT_FALSE(HasFailure());
        begin(ms, matchterms(c.cpus), c.mode, level++);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run(ms, FRAMES));
        checkplainrun(ms, FRAMES);
        if (HasFatalFailure()) return;
        const std::vector<CFrameControls> hostcontrols = ms[0]->session.confirmedcontrols();
        ASSERT_GE(hostcontrols.size(), FRAMES);
        for (auto& m : ms) {
            EXPECT_EQ(m->session.state(), ONLINE_PLAYING) << m->session.line();
            EXPECT_EQ(m->session.desyncframe(), -1);
            const std::vector<CFrameControls> mine = m->session.confirmedcontrols();
            ASSERT_GE(mine.size(), FRAMES);
            EXPECT_TRUE(std::equal(mine.begin(), mine.begin() + FRAMES, hostcontrols.begin()));
            const CPacketCounts& n = m->session.counts();
            EXPECT_EQ(n.malformed + n.oversized + n.replayed + n.unknown + n.outofrange, 0u)
                << "an honest match drops nothing";
        }
        printf("loopback: %d machines, %zu frames, host rollbacks %u (max depth %u)\n",
               c.joiners + 1, FRAMES, ms[0]->session.rollback().stats.rollbacks,
               ms[0]->session.rollback().stats.deepest);
        cleanupmatch();
    }
}

// --checksum-every online prints the confirmed frames' checksums as a local match prints
// its own: every machine the same lines, and only for frames every machine agrees on.
TEST_F(LoopbackTest, ChecksumEveryPrintsConfirmedFrames) {
    const int EVERY = 25;
    const size_t FRAMES = 150;
    Machines ms = connect(1);
    ASSERT_FALSE(HasFailure());
    begin(ms, matchterms(2), "frag", 1);
    if (HasFatalFailure()) return;
    checksumevery = EVERY;
    testing::internal::CaptureStdout();
    const bool ran = run(ms, FRAMES);
    const std::string out = testing::internal::GetCapturedStdout();
    checksumevery = 0;
    ASSERT_TRUE(ran);
    std::string expected;
    for (size_t f = EVERY; f <= FRAMES; f += EVERY) {
        char line[64];
        snprintf(line, sizeof line, "frame %zu checksum %016llx\n", f,
                 static_cast<unsigned long long>(ms[0]->sums[f - 1]));
        // Both machines print it, each once.
        size_t seen = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            seen++;
        EXPECT_EQ(seen, 2u) << line << "in:\n" << out;
    }
    // Nothing else, and no frame that is not a multiple.
    size_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    EXPECT_EQ(lines, ms[0]->sums.size() / EVERY + ms[1]->sums.size() / EVERY);
    cleanupmatch();
}

// How a match ends for the others when one machine goes: the host's going ends it for
// everybody; a joiner's leaves the others playing.
TEST_F(LoopbackTest, LeavingEndsTheMatchForThatMachine) {
    {
        SCOPED_TRACE("the host leaves");
        Machines ms = connect(2);
        begin(ms, matchterms(0), "frag", 1);
        ASSERT_TRUE(run(ms, 100));
        ms[0]->session.leave();
        EXPECT_EQ(ms[0]->session.state(), ONLINE_ENDED);
        EXPECT_STREQ(ms[0]->session.line(), "left the match");
        ASSERT_TRUE(pump(ms, [&] {
            return ms[1]->session.state() == ONLINE_ENDED && ms[2]->session.state() == ONLINE_ENDED;
        }));
        EXPECT_STREQ(ms[1]->session.line(), "the host left the match");
        EXPECT_STREQ(ms[2]->session.line(), "the host left the match");
        cleanupmatch();
    }
    {
        SCOPED_TRACE("a joiner leaves");
        Machines ms = connect(2);
        begin(ms, matchterms(0, false), "frag", 2);
        ASSERT_TRUE(run(ms, 100));
        ms[2]->session.leave();
        EXPECT_EQ(ms[2]->session.state(), ONLINE_ENDED);
        EXPECT_STREQ(ms[2]->session.line(), "left the match");
        ms[2]->vanished = true;
        ASSERT_TRUE(run(ms, 400));
        expectsamedrop(ms, 2, 2, " left");
        // Its players left the match on every machine.
        for (int k = 0; k < 2; k++) {
            ms[k]->live.restore();
            EXPECT_EQ(players.count, 3) << "machine " << k;
            EXPECT_EQ(snapshotplayer(2), nullptr) << "machine " << k;
        }
        cleanupmatch();
    }
}

// A machine silent for less than the silence allowed is waited for: after half a second
// every machine that still hears anyone names it (a joiner names the host when the host
// is the silent one), the match stands still, and once it is heard again the match goes
// on by itself, nobody dropped, every confirmed frame that of one run alone.
TEST_F(LoopbackTest, ShortSilencesAreWaitedOut) {
    const size_t FRAMES = 300;
    for (int silent : {1, 0}) {
        SCOPED_TRACE("machine " + std::to_string(silent) + " silent for 2 s");
        Machines ms = connect(2);
        begin(ms, matchterms(0), "frag", 2);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(run(ms, 100));
        ms[silent]->vanished = true;
        const auto gone = std::chrono::steady_clock::now();
        auto since = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
        };
        uint32_t framethen = 0;
        bool seen = false;
        for (int i = 0; i < 1000 && since() < 2.0; i++) {
            tick(ms);
            if (!seen && since() > 1.0) {
                seen = true;
                framethen = ms[silent == 0 ? 1 : 0]->session.rollback().frame();
                for (size_t k = 0; k < ms.size(); k++) {
                    if (static_cast<int>(k) == silent) continue;
                    uint32_t waited = 0;
                    EXPECT_EQ(ms[k]->session.waitingfor(&waited), silent) << "machine " << k;
                    EXPECT_GT(waited, static_cast<uint32_t>(ONLINE_WAITSHOWMS)) << "machine " << k;
                    EXPECT_LT(waited, 1200u) << "machine " << k;
                    EXPECT_STREQ(ms[k]->session.machinename(silent), NAMES[silent]);
                }
            }
            // At the game's pace: the others send no more packets meanwhile than they
            // would in a real silence.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        ASSERT_TRUE(seen);
        for (size_t k = 0; k < ms.size(); k++) {
            if (static_cast<int>(k) == silent) continue;
            EXPECT_EQ(ms[k]->session.state(), ONLINE_PLAYING) << ms[k]->session.line();
            EXPECT_STREQ(ms[k]->session.line(), "") << "machine " << k;
        }
        EXPECT_EQ(ms[silent == 0 ? 1 : 0]->session.rollback().frame(), framethen)
            << "the match stood still";
        ms[silent]->vanished = false;
        ASSERT_TRUE(run(ms, FRAMES));
        for (auto& m : ms)
            ASSERT_EQ(m->session.state(), ONLINE_PLAYING) << m->session.line();
        checkplainrun(ms, FRAMES);
        if (HasFatalFailure()) return;
        for (size_t k = 0; k < ms.size(); k++) {
            EXPECT_EQ(ms[k]->session.state(), ONLINE_PLAYING) << ms[k]->session.line();
            EXPECT_STREQ(ms[k]->session.line(), "") << "machine " << k;
            EXPECT_EQ(ms[k]->session.machines(), 3);
            EXPECT_EQ(ms[k]->session.waitingfor(nullptr), -1) << "machine " << k;
        }
        cleanupmatch();
    }
}

// A machine that stops answering is dropped after the silence allowed as one whose
// connection was lost: a joiner at one frame on every machine, its players becoming
// computer players; the host's silence ends the match for everybody.
TEST_F(LoopbackTest, SilentMachinesAreDropped) {
    {
        SCOPED_TRACE("a joiner vanishes");
        Machines ms = connect(2);
        begin(ms, matchterms(0), "chicken", 3);
        ASSERT_TRUE(run(ms, 100));
        ms[1]->vanished = true;
        const auto gone = std::chrono::steady_clock::now();
        auto since = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
        };
        for (int i = 0; i < 100000 && !*ms[0]->session.line() && since() < 15; i++) {
            tick(ms);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const double seconds = since();
        EXPECT_GE(seconds, ONLINE_LOSTMS / 1000.0 - 0.1);
        EXPECT_LT(seconds, ONLINE_LOSTMS / 1000.0 + 1.0);
        // Back at once, it ends too: told why if the host's word got through its full
        // socket buffer, else by the host's silence; the line is the same.
        ms[1]->vanished = false;
        ASSERT_TRUE(pump(
            ms, [&] { return ms[1]->session.state() == ONLINE_ENDED; }, 20000, 14));
        const std::string itsline = ms[1]->session.line();
        EXPECT_EQ(itsline, "the connection to the host was lost");
        ms[1]->vanished = true;
        ASSERT_TRUE(run(ms, 500));
        expectsamedrop(ms, 1, 2, "'s connection was lost");
        for (int k : {0, 2}) {
            ms[k]->live.restore();
            EXPECT_EQ(players.count, 4) << "machine " << k;
            for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
                const CPlayer* p = snapshotplayer(slot);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->cpu, slotcontrols(ms[k]->session.terms().owned[1], slot) != 0)
                    << "machine " << k << ", slot " << slot;
            }
        }
        printf("loopback: a joiner silent, dropped after %.2f s: \"%s\" on the others, "
               "\"%s\" on itself\n",
               seconds, ms[0]->session.line(), itsline.c_str());
        cleanupmatch();
    }
    {
        SCOPED_TRACE("the host vanishes");
        Machines ms = connect(2);
        begin(ms, matchterms(0), "frag", 4);
        ASSERT_TRUE(run(ms, 100));
        ms[0]->vanished = true;
        ASSERT_TRUE(run(ms, 100000, 15)) << "both joiners end";
        for (int k : {1, 2}) {
            EXPECT_EQ(ms[k]->session.state(), ONLINE_ENDED);
            EXPECT_STREQ(ms[k]->session.line(), "the connection to the host was lost");
        }
        cleanupmatch();
    }
}

// A machine whose match differs from the others' is found at the next comparison, and
// every machine stops at the same frame.
TEST_F(LoopbackTest, MachinesOutOfStepAllStopAtOneFrame) {
    for (int odd : {0, 2}) {
        SCOPED_TRACE("machine " + std::to_string(odd) + " goes astray");
        Machines ms = connect(2);
        begin(ms, matchterms(2), "nolimit", 5);
        const uint32_t NUDGE = 200;
        bool nudged = false;
        ASSERT_TRUE(run(ms, 100000, 10, [&](int k) {
            // One player moved a pixel in that machine's copy alone.
            if (k != odd || nudged || ms[k]->session.rollback().frame() != NUDGE) return;
            players.list[0]->x += 1.0f;
            nudged = true;
        })) << "every machine stops";
        ASSERT_TRUE(nudged);
        const int64_t frame = ms[0]->session.desyncframe();
        EXPECT_GE(frame, NUDGE);
        EXPECT_LT(frame, NUDGE + 3 * ONLINE_CHECKFRAMES);
        EXPECT_EQ((frame + 1) % ONLINE_CHECKFRAMES, 0);
        for (auto& m : ms) {
            EXPECT_EQ(m->session.state(), ONLINE_ENDED);
            EXPECT_EQ(m->session.desyncframe(), frame);
            EXPECT_STREQ(m->session.line(), "the match went out of step");
            EXPECT_EQ(m->session.lineframe(), frame) << "the log names the frame";
            // The host compared frame N, so it holds it; another may hear of the stop a
            // little before confirming that far itself.
            EXPECT_GE(m->session.confirmedcontrols().size() + 2 * ROLLBACK_RING,
                      static_cast<size_t>(frame) + 1);
        }
        EXPECT_GE(ms[0]->session.confirmedcontrols().size(), static_cast<size_t>(frame) + 1);
        // Up to the nudge they agreed.
        for (uint32_t f = 0; f < NUDGE - 1; f++)
            for (auto& m : ms)
                ASSERT_EQ(m->sums[f], ms[0]->sums[f]) << "frame " << f;
        printf("loopback: machine %d nudged at frame %u, every machine stopped at frame %lld\n",
               odd, NUDGE, static_cast<long long>(frame));
        cleanupmatch();
    }
}

} // namespace

namespace {

// Packets a broken or hostile machine might send to the host during a match: each is
// dropped and counted by its cause, nobody's line changes, and the match goes on as the
// honest controls alone make it. The rogue is machine 3 and plays slot 3, kept empty.
TEST_F(LoopbackTest, BadPacketsAreDroppedAndCounted) {
    typedef uint32_t CPacketCounts::*Counter;
    struct Row {
        const char* what;
        bool stranger; // from a connection that never said hello
        std::function<std::vector<uint8_t>(Rogue& r, uint32_t frame)> make;
        Counter counter;
    };
    auto inputs = [](Rogue& r, int to, uint32_t frame) { return r.input(to, frame, 1); };
    const Row rows[] = {
        {"a packet of no known kind", false,
         [](Rogue&, uint32_t) {
             return std::vector<uint8_t>{'B', 'F', 99};
         },
         &CPacketCounts::malformed},
        {"not ours at all", false,
         [](Rogue&, uint32_t) {
             return std::vector<uint8_t>{'G', 'E', 'T', ' ', '/'};
         },
         &CPacketCounts::malformed},
        {"larger than any packet", false,
         [&](Rogue& r, uint32_t f) {
             std::vector<uint8_t> b = encodepacket(inputs(r, 0, f));
             b.resize(PACKET_MAX + 60);
             return b;
         },
         &CPacketCounts::oversized},
        {"another machine's controls in its name, to the host", false,
         [&](Rogue& r, uint32_t f) {
             CPacket p = inputs(r, 0, f);
             p.input.from = 1;
             p.input.controls[p.input.count - 1] = 0x038;
             return encodepacket(p);
         },
         &CPacketCounts::unknown},
        {"another machine's controls in its name, to that machine's neighbour", false,
         [&](Rogue& r, uint32_t f) {
             CPacket p = inputs(r, 1, f);
             p.input.from = 0;
             p.input.controls[p.input.count - 1] = 0x007;
             return encodepacket(p);
         },
         &CPacketCounts::unknown},
        {"its last packet again", false, [](Rogue& r, uint32_t) { return r.lastsent; },
         &CPacketCounts::replayed},
        {"an old sequence number", false,
         [&](Rogue& r, uint32_t f) {
             CPacket p = inputs(r, 0, f);
             p.input.sequence = 1;
             return encodepacket(p);
         },
         &CPacketCounts::replayed},
        {"controls of a slot it does not play", false,
         [&](Rogue& r, uint32_t f) {
             CPacket p = inputs(r, 1, f + 1);
             p.input.controls[p.input.count - 1] = 0x007;
             return encodepacket(p);
         },
         &CPacketCounts::outofrange},
        {"controls that contradict ones it sent", false,
         [&](Rogue& r, uint32_t f) {
             CPacket p = inputs(r, 0, f);
             p.input.controls[0] = CONTROL_JUMP << (CONTROL_BITS * 2);
             return encodepacket(p);
         },
         &CPacketCounts::outofrange},
        {"frames far past the match", false,
         [&](Rogue& r, uint32_t f) {
             CPacket p = inputs(r, 0, f);
             p.input.first = f + ROLLBACK_AHEAD + 100;
             return encodepacket(p);
         },
         &CPacketCounts::outofrange},
        {"controls for a machine not in the match", false,
         [&](Rogue& r, uint32_t f) { return encodepacket(inputs(r, 3, f)); },
         &CPacketCounts::unknown},
        {"a checksum of a frame that is no checkpoint", false,
         [](Rogue&, uint32_t) {
             CPacket p;
             p.kind = PACKET_CHECK;
             p.frame = 10;
             return encodepacket(p);
         },
         &CPacketCounts::outofrange},
        {"the host's word to go", false,
         [](Rogue&, uint32_t) {
             CPacket p;
             p.kind = PACKET_GO;
             return encodepacket(p);
         },
         &CPacketCounts::unknown},
        {"a machine dropped in the host's name", false,
         [](Rogue&, uint32_t f) {
             CPacket p;
             p.kind = PACKET_DROP;
             p.dropped = 1;
             p.frame = f;
             return encodepacket(p);
         },
         &CPacketCounts::unknown},
        // A joiner says hello again until it is answered: the same words again are
        // nothing, other words are a stranger's.
        {"its hello again", false,
         [](Rogue&, uint32_t) {
             CPacket p;
             p.kind = PACKET_HELLO;
             strcpy(p.version, DEMO_GAMEVERSION);
             return encodepacket(p);
         },
         nullptr},
        {"a second hello of another name", false,
         [](Rogue&, uint32_t) {
             CPacket p;
             p.kind = PACKET_HELLO;
             strcpy(p.version, DEMO_GAMEVERSION);
             strcpy(p.name, "Otto");
             return encodepacket(p);
         },
         &CPacketCounts::unknown},
        {"a stranger's controls", true,
         [&](Rogue& r, uint32_t f) { return encodepacket(inputs(r, 0, f)); },
         &CPacketCounts::unknown},
        {"a stranger's garbage", true,
         [](Rogue&, uint32_t) {
             return std::vector<uint8_t>{'B', 'F', 4, 1, 2};
         },
         &CPacketCounts::malformed},
    };
    const size_t ROWS = sizeof rows / sizeof rows[0];

    Machines ms = connect(1);
    ASSERT_FALSE(HasFailure());
    Rogue rogue, stranger;
    ASSERT_TRUE(rogue.join(ms[0]->session.port()));
    ASSERT_TRUE(stranger.join(ms[0]->session.port()));
    stranger.index = 2;
    stranger.sayshello = false;
    alsoservice = [&] {
        rogue.service();
        stranger.service();
    };
    ASSERT_TRUE(pump(ms, [&] { return ms[0]->session.machines() == 3; }));
    COnlineTerms t = matchterms(1); // slots 1, 2 and 3 for the three machines
    begin(ms, t, "frag", 6);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pump(ms, [&] { return rogue.playing; }));
    ASSERT_EQ(rogue.index, 2);
    ASSERT_EQ(ms[0]->session.terms().owned[2], 0x1c0);

    const size_t FRAMES = 200 + 20 * ROWS;
    size_t sent = 0;
    CPacketCounts before;
    alsoservice = [&] {
        rogue.service();
        stranger.service();
        const uint32_t hostframe = ms[0]->session.rollback().frame();
        rogue.keepup(3, hostframe + 1, 1);
        if (sent >= ROWS || hostframe < 100 + 20 * sent) return;
        if (sent > 0) {
            // The row before changed its own count by one and nothing else.
            const CPacketCounts& now = ms[0]->session.counts();
            const Row& prev = rows[sent - 1];
            for (Counter c :
                 {&CPacketCounts::malformed, &CPacketCounts::oversized, &CPacketCounts::replayed,
                  &CPacketCounts::unknown, &CPacketCounts::outofrange})
                EXPECT_EQ(now.*c - before.*c, c == prev.counter ? 1u : 0u) << prev.what;
        }
        before = ms[0]->session.counts();
        const Row& row = rows[sent++];
        (row.stranger ? stranger : rogue).send(row.make(rogue, rogue.sentupto), false);
    };
    ASSERT_TRUE(run(ms, FRAMES));
    EXPECT_EQ(sent, ROWS);
    checkplainrun(ms, FRAMES);
    for (auto& m : ms) {
        EXPECT_EQ(m->session.state(), ONLINE_PLAYING);
        EXPECT_STREQ(m->session.line(), "");
    }
    const CPacketCounts& j = ms[1]->session.counts();
    EXPECT_EQ(j.malformed + j.oversized + j.replayed + j.unknown + j.outofrange, 0u)
        << "nothing bad was passed on to the honest joiner";
    const CPacketCounts& h = ms[0]->session.counts();
    printf("loopback: the host dropped %u malformed, %u oversized, %u replayed, %u unknown, "
           "%u out of range; every line empty, every machine in step\n",
           h.malformed, h.oversized, h.replayed, h.unknown, h.outofrange);
    cleanupmatch();
}

// Watchers: a machine that comes when every slot is taken, or after the match began, is
// sent the confirmed frames and simulates them: every confirmed frame of its own copy of
// the match is the players' own, and the players never wait for it.
TEST_F(LoopbackTest, WatchersConfirmWhatThePlayersConfirmed) {
    struct Case {
        const char* name;
        int joiners;      // players' machines but the host's
        bool late;        // the watcher comes after the match began, else before the start
        const char* line; // the watcher's line
    };
    const Case cases[] = {
        {"a watcher of a match under way", 1, true, "watching: the match has begun"},
        {"a fifth machine when four play", 3, false, "watching: every slot is taken"},
    };
    const size_t FRAMES = MATCH_FRAMES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machines ms = connect(c.joiners);
        ASSERT_FALSE(HasFailure());
        ms[0]->session.maxwatchers = ONLINE_WATCHERS;
        std::unique_ptr<Machine> watcher(new Machine);
        Machine& w = *watcher;
        const auto comes = [&] {
            ASSERT_TRUE(w.session.join(LOOPBACK, ms[0]->session.port()));
            ASSERT_TRUE(pump(ms, [&] {
                w.session.service(0);
                return w.session.watching() &&
                       w.session.state() == (c.late ? ONLINE_PLAYING : ONLINE_WAITING);
            })) << w.session.line();
            EXPECT_STREQ(w.session.line(), c.line);
        };
        if (!c.late) {
            comes();
            ms.push_back(std::move(watcher));
        }
        begin(ms, matchterms(c.joiners == 1 ? 2 : 0), "frag", 1);
        if (HasFatalFailure()) return;
        if (c.late) {
            ASSERT_TRUE(run(ms, 200));
            comes();
            if (HasFatalFailure()) return;
            // Its copy of the match starts where every machine's did.
            start.restore();
            w.session.onconfirmed = [&w](uint32_t f, uint64_t sum) {
                EXPECT_EQ(f, w.sums.size()) << "confirmed frames come once, in order";
                w.sums.push_back(sum);
            };
            w.live.save();
            ms.push_back(std::move(watcher));
        }
        const int players = c.joiners + 1;
        ASSERT_TRUE(run(ms, FRAMES)) << "the watcher caught up";
        checkplainrun(ms, FRAMES);
        if (HasFatalFailure()) return;
        for (auto& m : ms) {
            EXPECT_EQ(m->session.machines(), players) << "a watcher is no machine of the match";
            EXPECT_EQ(m->session.terms().peers, players);
            const CPacketCounts& n = m->session.counts();
            EXPECT_EQ(n.malformed + n.oversized + n.replayed + n.unknown + n.outofrange, 0u);
        }
        EXPECT_TRUE(ms.back()->session.watching());
        EXPECT_FALSE(ms[1]->session.watching());
        EXPECT_EQ(ms.back()->session.rollback().stats.rollbacks, 0u)
            << "confirmed frames never need going back";

        EXPECT_EQ(ms[0]->session.watchers(), 1);

        // A watcher that stops answering holds nobody up, and is let go.
        ms.back()->vanished = true;
        ASSERT_TRUE(run(ms, FRAMES + 300)) << "the players played on";
        size_t frames = FRAMES + 300;
        const auto vanished = std::chrono::steady_clock::now();
        while (ms[0]->session.watchers() > 0 &&
               std::chrono::steady_clock::now() - vanished < std::chrono::seconds(8)) {
            frames += 30;
            ASSERT_TRUE(run(ms, frames)) << "the players played on";
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        EXPECT_EQ(ms[0]->session.watchers(), 0) << "the silent watcher was let go";
        for (int k = 0; k < players; k++)
            EXPECT_EQ(ms[k]->session.state(), ONLINE_PLAYING) << ms[k]->session.line();
        cleanupmatch();
    }
}

// Every machine and every watcher sees one roster, the watchers after the machines in
// the order they came, each watcher told its own line; a name said twice is told apart
// by the host, shortened where the number would not fit, and every machine learns the
// name it is listed by. A watcher gone leaves every roster; one that comes in the match
// is listed there too, by a name none of the match's peers has.
TEST_F(LoopbackTest, WatchersAreListedAndNamesSaidTwiceAreToldApart) {
    // The host, three joiners that fill the match, and as many watchers as it takes, all
    // from one address as the machines of one home would be.
    const char* const said[] = {"root", "root",         "Christabella", "root",
                                "root", "Christabella", "Dag",          "root"};
    const char* const listed[] = {"root",   "root 2",       "Christabella", "root 3",
                                  "root 4", "Christabel 2", "Dag",          "root 5"};
    const int MACHINES = 4, ALL = MACHINES + ONLINE_WATCHERS;
    Machines ms;
    for (int i = 0; i < ALL; i++) {
        ms.emplace_back(new Machine);
        ms.back()->seed = 500u + static_cast<uint32_t>(i);
        ms.back()->session.setname(said[i]);
    }
    ms[0]->session.maxwatchers = ONLINE_WATCHERS;
    ASSERT_TRUE(ms[0]->session.host(LOOPBACK, 0)) << ms[0]->session.line();
    // One at a time, so that the order they came in is known.
    for (int i = 1; i < ALL; i++) {
        ASSERT_TRUE(ms[i]->session.join(LOOPBACK, ms[0]->session.port()));
        ASSERT_TRUE(pump(ms, [&] { return ms[i]->session.state() == ONLINE_WAITING; }))
            << "machine " << i << ": " << ms[i]->session.line();
        EXPECT_EQ(ms[i]->session.watching(), i >= MACHINES) << "machine " << i;
    }
    auto same = [](const CRoster& a, const CRoster& b) {
        if (a.machines != b.machines || a.players != b.players || a.watchers != b.watchers)
            return false;
        for (int i = 0; i < a.machines; i++)
            if (strcmp(a.names[i], b.names[i]) != 0 || a.slots[i] != b.slots[i] ||
                a.pings[i] != b.pings[i])
                return false;
        for (int w = 0; w < a.watchers; w++)
            if (strcmp(a.watchernames[w], b.watchernames[w]) != 0 ||
                a.watcherpings[w] != b.watcherpings[w])
                return false;
        return true;
    };
    auto everywhere = [&](int watchers) {
        return pump(ms, [&] {
            for (auto& m : ms)
                if (!m->vanished && (m->session.roster().watchers != watchers ||
                                     m->session.roster().machines != MACHINES ||
                                     !same(m->session.roster(), ms[0]->session.roster())))
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(everywhere(ONLINE_WATCHERS));
    for (int k = 0; k < ALL; k++) {
        SCOPED_TRACE(k);
        const CRoster& r = ms[k]->session.roster();
        for (int i = 0; i < MACHINES; i++)
            EXPECT_STREQ(r.names[i], listed[i]);
        for (int w = 0; w < ONLINE_WATCHERS; w++)
            EXPECT_STREQ(r.watchernames[w], listed[MACHINES + w]);
        EXPECT_LT(r.watcherpings[1], 400) << "a loopback round trip, measured";
        // Its own line: a player's among the machines, a watcher's among the watchers.
        EXPECT_EQ(r.mywatcher, k < MACHINES ? PACKET_NOWATCHER : k - MACHINES);
        if (k < MACHINES) {
            EXPECT_EQ(ms[k]->session.me(), k);
        }
        EXPECT_STREQ(ms[k]->session.myname(), listed[k]);
        EXPECT_STREQ(ms[k]->session.machinename(3), "root 3");
    }
    EXPECT_EQ(ms[0]->session.watchers(), ONLINE_WATCHERS);

    // The first watcher leaves: the others move up, on every machine.
    ms[MACHINES]->session.leave();
    ms[MACHINES]->vanished = true;
    ASSERT_TRUE(everywhere(ONLINE_WATCHERS - 1));
    EXPECT_STREQ(ms[2]->session.roster().watchernames[0], "Christabel 2");
    EXPECT_STREQ(ms[2]->session.roster().watchernames[2], "root 5");
    EXPECT_EQ(ms[MACHINES + 1]->session.roster().mywatcher, 0);
    EXPECT_EQ(ms[MACHINES + 3]->session.roster().mywatcher, 2);
    ms.erase(ms.begin() + MACHINES);

    // In the match the watchers are still listed, and so is one that comes late.
    begin(ms, matchterms(0), "frag", 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run(ms, 100));
    ASSERT_TRUE(everywhere(ONLINE_WATCHERS - 1));
    ms.emplace_back(new Machine);
    Machine* late = ms.back().get();
    late->session.setname("root");
    ASSERT_TRUE(late->session.join(LOOPBACK, ms[0]->session.port()));
    ASSERT_TRUE(pump(ms, [&] { return late->session.state() == ONLINE_PLAYING; }))
        << late->session.line();
    start.restore();
    late->session.onconfirmed = [late](uint32_t, uint64_t sum) { late->sums.push_back(sum); };
    late->live.save();
    ASSERT_TRUE(run(ms, 200));
    ASSERT_TRUE(everywhere(ONLINE_WATCHERS));
    EXPECT_STREQ(ms[1]->session.roster().watchernames[ONLINE_WATCHERS - 1], "root 4")
        << "the name of the watcher gone is free again";
    EXPECT_EQ(late->session.roster().mywatcher, ONLINE_WATCHERS - 1);
    EXPECT_STREQ(late->session.myname(), "root 4");
    EXPECT_STREQ(late->session.line(), "watching: the match has begun");
    for (auto& m : ms) {
        const CPacketCounts& n = m->session.counts();
        EXPECT_EQ(n.malformed + n.oversized + n.replayed + n.unknown + n.outofrange, 0u);
    }
    cleanupmatch();
}

// A player leaving while watched: the watcher drops it at the players' frame, and one
// that comes after the drop is told of it; both confirm what the players confirmed. A
// watcher beyond the host's room is refused as before.
TEST_F(LoopbackTest, WatchersTakeDropsAndTheHostsRoomIsKept) {
    Machines ms = connect(2);
    ASSERT_FALSE(HasFailure());
    ms[0]->session.maxwatchers = 2;
    begin(ms, matchterms(0), "frag", 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(run(ms, 100));
    // A watcher comes, with its copy of the match from the start.
    const auto watch = [&]() -> Machine* {
        ms.emplace_back(new Machine);
        Machine* w = ms.back().get();
        EXPECT_TRUE(w->session.join(LOOPBACK, ms[0]->session.port()));
        EXPECT_TRUE(pump(ms, [&] { return w->session.state() == ONLINE_PLAYING; }))
            << w->session.line();
        start.restore();
        w->session.onconfirmed = [w](uint32_t, uint64_t sum) { w->sums.push_back(sum); };
        w->live.save();
        return w;
    };
    Machine* first = watch();
    ASSERT_TRUE(first->session.watching());
    ASSERT_TRUE(run(ms, 300));
    ms[2]->session.leave();
    ms[2]->vanished = true;
    ASSERT_TRUE(run(ms, 500));
    // Machine 3 is gone; the others, the watcher too, agree on the drop and every frame.
    expectsamedrop(ms, 2, 2);
    if (HasFatalFailure()) return;
    const std::string dropline = ms[0]->session.line();
    // One that comes after the drop is told of it with the match's terms.
    Machine* second = watch();
    ASSERT_TRUE(second->session.watching());
    ASSERT_TRUE(run(ms, 900));
    EXPECT_EQ(second->session.line(), dropline);
    EXPECT_EQ(second->session.machines(), 2);
    EXPECT_EQ(second->session.rollback().stats.rollbacks, 0u);
    ASSERT_GE(second->sums.size(), 900u);
    for (size_t f = 0; f < 900; f++)
        ASSERT_EQ(second->sums[f], ms[0]->sums[f]) << "frame " << f;
    const CPacketCounts& n = second->session.counts();
    EXPECT_EQ(n.malformed + n.oversized + n.replayed + n.unknown + n.outofrange, 0u);

    // The host's room for watchers is taken: the next is refused as a late joiner is.
    Machine third;
    ASSERT_TRUE(third.session.join(LOOPBACK, ms[0]->session.port()));
    ASSERT_TRUE(pump(ms, [&] {
        third.session.service(0);
        return third.session.state() == ONLINE_ENDED;
    }));
    EXPECT_STREQ(third.session.line(), "the host refused: its match has begun");
    EXPECT_FALSE(third.session.watching());
    cleanupmatch();
}

} // namespace

// The terms of a machine's match as they travel, to compare two machines' or two matches'.
static std::vector<uint8_t> termbytes(const COnlineSession& session) {
    CPacket p;
    encodeterms(session.terms(), &p);
    return std::vector<uint8_t>(p.terms, p.terms + p.termsize);
}

// A decided match: the host opens its results and every machine, a watcher too, learns
// it; nobody is dropped while the results stand, though no controls come; then the host
// plays again, the others take the same terms, and all agree on every confirmed frame of
// the match played again.
TEST_F(LoopbackTest, TheHostsResultsAndRematchReachEveryMachine) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "a watcher too" : "two players");
        Machines ms = connect(1);
        ASSERT_FALSE(HasFailure());
        modelimit = 1; // a second of the time mode: decided in about 130 frames
        // Four slots, two computers: one human slot each for the two players' machines.
        const COnlineTerms t = matchterms(2);
        ms[0]->session.maxwatchers = watched ? ONLINE_WATCHERS : 0;
        begin(ms, t, "time", 1);
        if (HasFatalFailure()) return;
        if (watched) {
            // A third machine comes once the match has begun: it watches, its copy of the
            // match starting where every machine's did.
            std::unique_ptr<Machine> w(new Machine);
            ASSERT_TRUE(w->session.join(LOOPBACK, ms[0]->session.port()));
            ASSERT_TRUE(pump(ms, [&] {
                w->session.service(0);
                return w->session.watching() && w->session.state() == ONLINE_PLAYING;
            })) << w->session.line();
            start.restore();
            Machine* wp = w.get();
            w->session.onconfirmed = [wp](uint32_t f, uint64_t sum) {
                EXPECT_EQ(f, wp->sums.size()) << "confirmed frames come once, in order";
                wp->sums.push_back(sum);
            };
            w->live.save();
            ms.push_back(std::move(w));
        }
        EXPECT_FALSE(ms[0]->session.decided()) << "nothing is decided at the start";
        ASSERT_TRUE(run(ms, 200));
        for (auto& m : ms)
            EXPECT_TRUE(m->session.decided()) << "game over on a confirmed frame";
        const std::vector<uint8_t> first = termbytes(ms[0]->session);
        for (size_t k = 1; k < ms.size(); k++) {
            EXPECT_FALSE(ms[k]->session.resultsopened());
            EXPECT_FALSE(ms[k]->session.again()) << "only the host plays again";
        }

        std::vector<std::string> lines;
        for (auto& m : ms)
            lines.push_back(m->session.line());
        ms[0]->session.openresults();
        ASSERT_TRUE(pump(ms, [&] {
            for (auto& m : ms)
                if (!m->session.resultsopened()) return false;
            return true;
        })) << "the host's results reach every machine";
        // Longer than a machine may go without usable controls: the results stand.
        pump(
            ms, [] { return false; }, 1000000, 2);
        for (size_t k = 0; k < ms.size(); k++) {
            EXPECT_EQ(ms[k]->session.state(), ONLINE_PLAYING) << ms[k]->session.line();
            EXPECT_EQ(ms[k]->session.machines(), 2);
            EXPECT_EQ(ms[k]->session.line(), lines[k]) << "nothing happened meanwhile";
        }

        ASSERT_TRUE(ms[0]->session.again());
        EXPECT_EQ(ms[0]->session.state(), ONLINE_WAITING);
        EXPECT_FALSE(ms[0]->session.resultsopened());
        ASSERT_TRUE(pump(ms, [&] {
            for (auto& m : ms)
                if (m->session.state() != ONLINE_WAITING) return false;
            return true;
        })) << "every machine waits for the host's start again";
        for (auto& m : ms)
            EXPECT_FALSE(m->session.resultsopened());
        EXPECT_EQ(ms[0]->session.machines(), 2);

        cleanupmatch();
        // The players play otherwise this time: checksums of the first match kept anywhere
        // would not match the second's.
        for (auto& m : ms) {
            m->sums.clear();
            m->seed += 1000;
        }
        begin(ms, t, "time", 1);
        if (HasFatalFailure()) return;
        for (auto& m : ms) {
            EXPECT_EQ(termbytes(m->session), first) << "the same terms again";
            EXPECT_EQ(m->session.rollback().frame(), 0u) << "the match played again starts at 0";
            EXPECT_FALSE(m->session.decided());
        }
        ASSERT_TRUE(run(ms, MATCH_FRAMES));
        checkplainrun(ms, MATCH_FRAMES);
        if (HasFatalFailure()) return;
        for (auto& m : ms) {
            EXPECT_EQ(m->session.state(), ONLINE_PLAYING) << m->session.line();
            EXPECT_EQ(m->session.desyncframe(), -1);
            EXPECT_TRUE(m->session.decided());
            // Controls still on their way when the host stopped may arrive as unknown.
            const CPacketCounts& n = m->session.counts();
            EXPECT_EQ(n.malformed + n.oversized + n.replayed + n.outofrange, 0u);
        }
        EXPECT_EQ(ms.back()->session.watching(), watched);
        cleanupmatch();
    }
}
