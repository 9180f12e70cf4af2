// A host found on 127.0.0.1: it answers a search sent straight to it (standing in for a
// broadcast, which tests never send) with what it is, from before the first joiner to
// the match; and a flood of requests gets answers within the bound, leaves the session
// as it was and does not keep a real joiner out. Every loop is bounded in count and time.

#include "net/hostfinder.h"
#include "online/onlinesession.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

const char* const LOOPBACK = "127.0.0.1";

uint32_t nowms() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

// Services the sessions (and polls the searcher, when given) until done says so, at
// most seconds seconds; true when done.
bool pump(const std::vector<COnlineSession*>& sessions, CHostFinder* finder,
          const std::function<bool()>& done, int seconds = 5) {
    const auto start = Clock::now();
    for (int i = 0; i < 20000 && !done(); i++) {
        for (size_t k = 0; k < sessions.size(); k++)
            sessions[k]->service(k == 0 ? 1 : 0);
        if (finder) finder->poll(nowms());
        if (Clock::now() - start > std::chrono::seconds(seconds)) break;
    }
    return done();
}

void describe(CDiscoveryAnswer& answer) {
    strcpy(answer.name, "carol");
    strcpy(answer.level, "arena.map");
    strcpy(answer.mode, "fraglimit 10");
}

// A fresh search at the host alone, until its answer shows machines machines.
bool found(COnlineSession& host, std::vector<COnlineSession*> sessions, CHostFinder& finder,
           int machines, bool begun) {
    EXPECT_TRUE(finder.open(nowms() * 7u + 1u, LOOPBACK, host.port()));
    return pump(sessions, &finder, [&] {
        return finder.hosts().size() == 1 && finder.hosts()[0].answer.machines == machines &&
               finder.hosts()[0].answer.begun == begun;
    });
}

TEST(OnlineDiscovery, AHostAnswersWhatItIsFromTheFirstJoinerToTheMatch) {
    COnlineSession host;
    host.ondiscovery = describe;
    ASSERT_TRUE(host.host(LOOPBACK, 0)) << host.line();
    CHostFinder finder;
    ASSERT_TRUE(found(host, {&host}, finder, 1, false)) << "the host answered its searcher";
    const CFoundHost& h = finder.hosts()[0];
    EXPECT_EQ(h.address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(h.port, host.port()) << "the answer comes from the port to join";
    EXPECT_EQ(h.answer.slots, 4);
    EXPECT_STREQ(h.answer.version, DEMO_GAMEVERSION);
    EXPECT_STREQ(h.answer.name, "carol");
    EXPECT_STREQ(h.answer.level, "arena.map");
    EXPECT_STREQ(h.answer.mode, "fraglimit 10");
    EXPECT_GE(host.discoverycounts().answered, 1u);

    COnlineSession joiner;
    ASSERT_TRUE(joiner.join(LOOPBACK, h.port)) << "joined at the address found";
    ASSERT_TRUE(pump({&host, &joiner}, nullptr, [&] { return joiner.state() == ONLINE_WAITING; }));
    EXPECT_TRUE(found(host, {&host, &joiner}, finder, 2, false)) << "the joiner counts";

    COnlineTerms terms;
    CMatchSettings& header = terms.header;
    memset(header.gameversion, 0, sizeof header.gameversion);
    strcpy(header.gameversion, DEMO_GAMEVERSION);
    header.numplayers = 2;
    header.numcpus = 0;
    memset(header.levelname, 0, sizeof header.levelname);
    strcpy(header.levelname, "maps/test.map");
    ASSERT_TRUE(host.start(terms)) << host.line();
    ASSERT_TRUE(pump({&host, &joiner}, nullptr, [&] {
        return host.state() == ONLINE_PLAYING && joiner.state() == ONLINE_PLAYING;
    }));
    EXPECT_TRUE(found(host, {&host, &joiner}, finder, 2, true)) << "the match has begun";

    // Once the session has ended the port answers no more.
    CHostFinder atjoiner;
    ASSERT_TRUE(atjoiner.open(5, LOOPBACK, host.port()));
    host.leave();
    pump(
        {&host}, nullptr, [] { return false; }, 0);
    EXPECT_EQ(host.state(), ONLINE_ENDED);
    const uint32_t before = host.discoverycounts().answered;
    EXPECT_FALSE(pump(
        {&host}, &atjoiner, [&] { return !atjoiner.hosts().empty(); }, 1))
        << "a host whose session ended answers no more";
    EXPECT_EQ(host.discoverycounts().answered, before);
}

// A plain UDP socket on 127.0.0.1 that sends whatever it is told to the host's port.
struct Flooder {
    int sock = -1;
    sockaddr_in to = {};
    explicit Flooder(uint16_t port) {
        sock = socket(AF_INET, SOCK_DGRAM, 0);
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
    }
    ~Flooder() { close(sock); }
    void send(const std::vector<uint8_t>& bytes) {
        sendto(sock, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    }
    // The answers that came back, read without waiting.
    int answers() {
        int n = 0;
        for (int i = 0; i < 100000; i++) {
            uint8_t data[DISCOVERY_MAX + 1];
            const ssize_t got = recv(sock, data, sizeof data, MSG_DONTWAIT);
            if (got < 0) break;
            n +=
                parsediscovery(data, static_cast<size_t>(got), nullptr, nullptr) == DISCOVERY_ANSWER
                    ? 1
                    : 0;
        }
        return n;
    }
};

TEST(OnlineDiscovery, AFloodOfRequestsGetsBoundedAnswersAndChangesNothingElse) {
    COnlineSession host;
    host.ondiscovery = describe;
    ASSERT_TRUE(host.host(LOOPBACK, 0)) << host.line();
    Flooder flood(host.port());
    std::vector<uint8_t> request;
    encoderequest(77, request);
    const std::vector<std::vector<uint8_t>> malformed = {
        {'B', 'F', 'D', '?'},                      // the magic alone
        {'B', 'F', 'D', '?', 2, 0, 0, 0, 0},       // a later format
        {'B', 'F', 'D', '?', 1, 0, 0, 0, 0, 0},    // a byte too many
        {'B', 'F', 'D', '!', 1, 0, 0, 0, 0, 0, 1}, // an answer cut short
    };
    const std::vector<uint8_t> stranger = {0x0f, 0xff, 'x', 'y', 'z'}; // for ENet, not ours

    const int BATCHES = 100;
    const int REQUESTS = 50; // of each batch, then a malformed one and a stranger's
    const auto begun = Clock::now();
    int answers = 0;
    uint32_t sentrequests = 0, sentmalformed = 0;
    for (int b = 0; b < BATCHES; b++) {
        for (int r = 0; r < REQUESTS; r++)
            flood.send(request);
        flood.send(malformed[b % malformed.size()]);
        flood.send(stranger);
        sentrequests += REQUESTS;
        sentmalformed++;
        // Serviced until every datagram of the batch is counted, so none overflows the
        // socket: each one sent is then seen.
        ASSERT_TRUE(pump({&host}, nullptr,
                         [&] {
                             const CDiscoveryCounts c = host.discoverycounts();
                             return c.answered + c.limited == sentrequests &&
                                    c.malformed == sentmalformed;
                         }))
            << "batch " << b;
        answers += flood.answers();
    }
    const double seconds =
        std::chrono::duration_cast<std::chrono::duration<double>>(Clock::now() - begun).count();
    const CDiscoveryCounts c = host.discoverycounts();
    // The bound's seconds are counted from the first request of each: those begun are at
    // most the whole seconds passed and one.
    const uint32_t most = DISCOVERY_PERADDRESS * (static_cast<uint32_t>(seconds) + 2);
    EXPECT_GE(c.answered, 1u);
    EXPECT_LE(c.answered, most) << seconds << " s";
    EXPECT_GE(c.limited, sentrequests - most);
    answers += flood.answers();
    EXPECT_EQ(static_cast<uint32_t>(answers), c.answered) << "every answer counted arrived";
    EXPECT_LT(seconds, 10.0) << "the flood was taken at a pace";
    printf("discovery: %u requests and %u malformed in %.2f s: %u answered, %u left "
           "unanswered, %u malformed counted\n",
           sentrequests, sentmalformed, seconds, c.answered, c.limited, c.malformed);

    // Nothing else changed: no connection, nothing counted against online packets.
    EXPECT_EQ(host.state(), ONLINE_WAITING);
    EXPECT_EQ(host.machines(), 1);
    EXPECT_EQ(host.counts().malformed, 0u);
    EXPECT_EQ(host.counts().unknown, 0u);

    // A real joiner is welcomed while the flood goes on.
    COnlineSession joiner;
    ASSERT_TRUE(joiner.join(LOOPBACK, host.port()));
    int extra = 0;
    EXPECT_TRUE(pump({&host, &joiner}, nullptr, [&] {
        for (int r = 0; r < 20; r++, extra++)
            flood.send(request);
        return joiner.state() == ONLINE_WAITING && host.machines() == 2;
    })) << joiner.line();
    EXPECT_EQ(joiner.machines(), 2);
    EXPECT_GT(extra, 0);
}

// The name a host tells: the login name, cut and made printable; the next source when
// one is empty.
TEST(OnlineDiscovery, AHostIsNamedByItsLoginNameInPrintableCharacters) {
    const char* keptlogname = getenv("LOGNAME");
    const char* keptuser = getenv("USER");
    const std::string logname = keptlogname ? keptlogname : "";
    const std::string user = keptuser ? keptuser : "";
    struct Case {
        const char* logname;
        const char* user;
        const char* name;
    };
    const Case cases[] = {
        {"alice", "bob", "alice"},
        {"al\tice\xc3\xa9", "bob", "al?ice??"},
        {"", "bob", "bob"},
        {"a-name-of-thirty-two-characters", "bob", "a-name-of-thirty-two-cha"},
    };
    for (const Case& c : cases) {
        setenv("LOGNAME", c.logname, 1);
        setenv("USER", c.user, 1);
        char name[DISCOVERY_NAMESIZE + 1];
        loginname(name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.logname;
    }
    // Without either, the account's own name, or a word that says what it is.
    unsetenv("LOGNAME");
    unsetenv("USER");
    char name[DISCOVERY_NAMESIZE + 1];
    loginname(name, sizeof name);
    EXPECT_GT(strlen(name), 0u);
    char small[4];
    loginname(small, sizeof small);
    EXPECT_LE(strlen(small), 3u);
    if (keptlogname) setenv("LOGNAME", logname.c_str(), 1);
    if (keptuser) setenv("USER", user.c_str(), 1);
}

} // namespace
