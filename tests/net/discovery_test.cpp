// Finding hosts: the request and answer come back as they were written and anything
// else with their magic bytes is refused; the host's bound on answers holds per second
// and per address; the searcher keeps a list of the hosts that answered its own
// search, sends its rounds at their pace and bound, and lets silent hosts go.

#include "net/discovery.h"
#include "net/hostfinder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the wire format, the host's limit on answers and the searcher without a second machine.
// The byte tests encode one sample answer, change it and hand it to the parser, so the offsets in
// their table hold only while the sample's texts keep their lengths. The clock is a millisecond
// number passed in by the test, which can step over a second, a round or a timeout without
// sleeping. Only the last test sends over sockets: a listener on the loopback address catches the
// searcher's requests, while answers are handed to the searcher directly.
CDiscoveryAnswer sampleanswer() {
    CDiscoveryAnswer a;
    a.token = 0xdeadbeef;
    a.begun = true;
    a.machines = 3;
    a.slots = 4;
    strcpy(a.version, "bopfray 1.10");
    strcpy(a.name, "alice");
    strcpy(a.level, "arena.map");
    strcpy(a.mode, "fraglimit 10");
    return a;
}

std::vector<uint8_t> answerbytes(const CDiscoveryAnswer& a = sampleanswer()) {
    std::vector<uint8_t> out;
    encodeanswer(a, out);
    return out;
}

CDiscoveryKind parse(const std::vector<uint8_t>& bytes, uint32_t* token = nullptr,
                     CDiscoveryAnswer* answer = nullptr) {
    return parsediscovery(bytes.data(), bytes.size(), token, answer);
}

// Texts are compared as C strings, so bytes left behind a terminator do not count; comparing the
// structs whole would fail on them.
void expectsame(const CDiscoveryAnswer& a, const CDiscoveryAnswer& b) {
    EXPECT_EQ(a.token, b.token);
    EXPECT_EQ(a.begun, b.begun);
    EXPECT_EQ(a.machines, b.machines);
    EXPECT_EQ(a.slots, b.slots);
    EXPECT_STREQ(a.version, b.version);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.level, b.level);
    EXPECT_STREQ(a.mode, b.mode);
}

TEST(Discovery, RequestsAndAnswersComeBackAsWritten) {
    std::vector<uint8_t> request;
    encoderequest(0x01020304, request);
    ASSERT_EQ(request.size(), size_t(DISCOVERY_REQUESTSIZE));
    uint32_t token = 0;
    EXPECT_EQ(parse(request, &token), DISCOVERY_REQUEST);
    EXPECT_EQ(token, 0x01020304u);

    CDiscoveryAnswer back;
    EXPECT_EQ(parse(answerbytes(), nullptr, &back), DISCOVERY_ANSWER);
    expectsame(back, sampleanswer());

    // Every text at its longest still fits the bound.
    CDiscoveryAnswer longest = sampleanswer();
    // Each memset fills a field to its last letter and writes no terminator: the test counts on
    // the byte after it being zero. The comparison as C strings below depends on that.
    memset(longest.version, 'v', DISCOVERY_VERSIONSIZE);
    memset(longest.name, 'n', DISCOVERY_NAMESIZE);
    memset(longest.level, 'l', DISCOVERY_LEVELSIZE);
    memset(longest.mode, 'm', DISCOVERY_MODESIZE);
    longest.slots = DISCOVERY_MACHINESMAX;
    longest.machines = DISCOVERY_MACHINESMAX;
    const std::vector<uint8_t> bytes = answerbytes(longest);
    EXPECT_EQ(bytes.size(), size_t(DISCOVERY_MAX));
    ASSERT_EQ(parse(bytes, nullptr, &back), DISCOVERY_ANSWER);
    expectsame(back, longest);
}

// Control characters, bytes past ASCII and counts out of range are refused when they arrive raw,
// as the malformed cases further down show, so the encoder has to mend them first.
TEST(Discovery, AnAnswerIsCleanedSoThatItIsAlwaysRead) {
    CDiscoveryAnswer a = sampleanswer();
    strcpy(a.name, "al\tice\x7f");
    // Replacement goes byte by byte: the two bytes of this one letter give two question marks. The
    // new terminator cuts off the rest of arena.map, which must not show up in the text read back.
    a.level[0] = static_cast<char>(0xc3); // the start of a UTF-8 letter
    a.level[1] = static_cast<char>(0xa9);
    a.level[2] = '\0';
    a.machines = 9; // more than its slots
    a.slots = 40;   // more than a reader takes
    CDiscoveryAnswer back;
    ASSERT_EQ(parse(answerbytes(a), nullptr, &back), DISCOVERY_ANSWER);
    EXPECT_STREQ(back.name, "al?ice?");
    EXPECT_STREQ(back.level, "??");
    EXPECT_EQ(back.slots, DISCOVERY_MACHINESMAX);
    EXPECT_EQ(back.machines, 9);
    a.machines = 0;
    a.slots = 0;
    ASSERT_EQ(parse(answerbytes(a), nullptr, &back), DISCOVERY_ANSWER);
    EXPECT_EQ(back.machines, 1);
    EXPECT_EQ(back.slots, 1);

    char out[8];
    // Eight bytes hold seven characters and the terminator, so the copy stops after the space of
    // "a name " and the newline at the end is not reached. A null source counts as an empty text.
    printablecopy("a name far too long\n", out, sizeof out);
    EXPECT_STREQ(out, "a name ");
    printablecopy(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(Discovery, AnythingElseWithTheMagicIsMalformedAndOtherPacketsAreNotOurs) {
    // Offsets in the sample answer: 4 magic, 5 format, 9 begun, 10 machines, 11 slots,
    // 12 version length, then the version, the name's length and so on.
    const size_t NAMELENGTH = 12 + 1 + strlen(sampleanswer().version);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change; // of the sample answer
        CDiscoveryKind kind;
    };
    // The first four bytes decide between the two kinds: without the whole magic the result is
    // DISCOVERY_NONE, with it any fault in the rest is DISCOVERY_MALFORMED. The sample's version
    // has 12 letters, which puts the name's length at byte 25, the name at 26 to 30, the level's
    // length at 31 and the mode's at 41 of 54 bytes.
    const Case cases[] = {
        {"nothing", [](std::vector<uint8_t>& b) { b.clear(); }, DISCOVERY_NONE},
        {"three bytes of the magic", [](std::vector<uint8_t>& b) { b.resize(3); }, DISCOVERY_NONE},
        {"an online packet",
         [](std::vector<uint8_t>& b) {
             b = {'B', 'F', 4, 0, 0};
         },
         DISCOVERY_NONE},
        {"an ENet connect",
         [](std::vector<uint8_t>& b) {
             b = {0x8f, 0xff, 0x12, 0x34, 0x82};
         },
         DISCOVERY_NONE},
        {"the magic alone", [](std::vector<uint8_t>& b) { b.resize(4); }, DISCOVERY_MALFORMED},
        {"a later format", [](std::vector<uint8_t>& b) { b[4] = DISCOVERY_FORMAT + 1; },
         DISCOVERY_MALFORMED},
        {"format 0", [](std::vector<uint8_t>& b) { b[4] = 0; }, DISCOVERY_MALFORMED},
        {"a request one byte short",
         [](std::vector<uint8_t>& b) {
             encoderequest(1, b);
             b.pop_back();
         },
         DISCOVERY_MALFORMED},
        {"a request one byte long",
         [](std::vector<uint8_t>& b) {
             encoderequest(1, b);
             b.push_back(0);
         },
         DISCOVERY_MALFORMED},
        {"a byte after the last text", [](std::vector<uint8_t>& b) { b.push_back('x'); },
         DISCOVERY_MALFORMED},
        {"the last text one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); },
         DISCOVERY_MALFORMED},
        {"begun neither 0 nor 1", [](std::vector<uint8_t>& b) { b[9] = 2; }, DISCOVERY_MALFORMED},
        {"no machine joined", [](std::vector<uint8_t>& b) { b[10] = 0; }, DISCOVERY_MALFORMED},
        {"more machines than slots", [](std::vector<uint8_t>& b) { b[10] = 5; },
         DISCOVERY_MALFORMED},
        {"no slots", [](std::vector<uint8_t>& b) { b[11] = 0; }, DISCOVERY_MALFORMED},
        {"more slots than a reader takes",
         [](std::vector<uint8_t>& b) { b[11] = DISCOVERY_MACHINESMAX + 1; }, DISCOVERY_MALFORMED},
        {"a version longer than its field",
         [NAMELENGTH](std::vector<uint8_t>& b) {
             // The 12 letters give way to one more than the field holds, and the length byte
             // agrees with the bytes sent. What remains wrong is the field's limit alone; without
             // that check the text would overrun its field in the parsed answer.
             b.erase(b.begin() + 13, b.begin() + NAMELENGTH);
             b[12] = DISCOVERY_VERSIONSIZE + 1;
             b.insert(b.begin() + 13, DISCOVERY_VERSIONSIZE + 1, 'v');
         },
         DISCOVERY_MALFORMED},
        {"a name longer than its field",
         [NAMELENGTH](std::vector<uint8_t>& b) {
             const size_t length = b[NAMELENGTH];
             b.erase(b.begin() + NAMELENGTH + 1, b.begin() + NAMELENGTH + 1 + length);
             b[NAMELENGTH] = DISCOVERY_NAMESIZE + 1;
             b.insert(b.begin() + NAMELENGTH + 1, DISCOVERY_NAMESIZE + 1, 'n');
         },
         DISCOVERY_MALFORMED},
        {"a name with a control character",
         [NAMELENGTH](std::vector<uint8_t>& b) { b[NAMELENGTH + 2] = '\n'; }, DISCOVERY_MALFORMED},
        {"a name with a NUL", [NAMELENGTH](std::vector<uint8_t>& b) { b[NAMELENGTH + 2] = 0; },
         DISCOVERY_MALFORMED},
        {"a name with a byte past ASCII",
         [NAMELENGTH](std::vector<uint8_t>& b) { b[NAMELENGTH + 2] = 0xe9; }, DISCOVERY_MALFORMED},
        {"the mode's length past the end",
         [](std::vector<uint8_t>& b) { b[b.size() - 1 - strlen(sampleanswer().mode)]++; },
         DISCOVERY_MALFORMED},
        {"longer than any answer",
         [](std::vector<uint8_t>& b) { b.resize(DISCOVERY_MAX + 1, 'x'); }, DISCOVERY_MALFORMED},
        {"a request's magic on an answer", [](std::vector<uint8_t>& b) { b[3] = '?'; },
         DISCOVERY_MALFORMED},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = answerbytes();
        c.change(bytes);
        // Marks that no case would produce: the sample has 3 machines and the broken requests
        // carry token 1, so a parser that wrote its outputs before it had checked everything would
        // show at 77 or at 5.
        CDiscoveryAnswer untouched;
        untouched.machines = 77;
        uint32_t token = 5;
        EXPECT_EQ(parse(bytes, &token, &untouched), c.kind) << c.name;
        EXPECT_EQ(untouched.machines, 77) << c.name << ": the answer was written";
        EXPECT_EQ(token, 5u) << c.name << ": the token was written";
    }
    // Every cut of a whole answer is refused, and the parser reads no byte past its size
    // (the address checker sees the copy's end).
    const std::vector<uint8_t> whole = answerbytes();
    // Begins at 4 since fewer bytes do not hold the magic and would give DISCOVERY_NONE. For the
    // 54-byte sample this tries the sizes 4 to 53.
    for (size_t size = 4; size < whole.size(); size++) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        EXPECT_EQ(parse(cut), DISCOVERY_MALFORMED) << size << " bytes";
    }
}

// Three limits take part: answers to one address in a second, answers to all in a second, and how
// many addresses can be served at once. When 1000 machines ask once each, no address has spent its
// share, and the number of addresses is what ends it.
TEST(Discovery, TheBoundOnAnswersHoldsPerSecondAndPerAddress) {
    struct Case {
        const char* name;
        uint32_t start; // the clock at the first request, milliseconds
        int addresses;  // askers, each asking in turn
        int requests;   // requests of each within the second
        int answered;   // answers expected in the second
    };
    // The last case starts 256 ms before the 32-bit clock wraps to 0: offsets 0 to 255 lie before
    // the wrap and 256 to 899 after it, and the flood must still count as one second.
    const Case cases[] = {
        {"one machine asking now and then", 0, 1, 2, 2},
        {"one machine flooding", 0, 1, 1000, DISCOVERY_PERADDRESS},
        {"a few machines flooding", 5000, 4, 1000, 4 * DISCOVERY_PERADDRESS},
        {"many machines flooding", 0, 200, 50, DISCOVERY_ANSWERSPERSECOND},
        {"many machines asking once", 0, 1000, 1, DISCOVERY_ADDRESSES},
        {"across the clock's wrap", 0xffffff00u, 1, 1000, DISCOVERY_PERADDRESS},
    };
    for (const Case& c : cases) {
        CDiscoveryLimiter limiter;
        int answered = 0;
        // Every asker asks once before any asks again. The offset runs modulo 900, so 1000
        // requests stay below the 1000 ms at which the next second begins; the last 100 of them go
        // back to offsets 0 to 99.
        for (int r = 0; r < c.requests; r++)
            for (int a = 0; a < c.addresses; a++)
                answered += limiter.allow(0x0a000000u + static_cast<uint32_t>(a),
                                          c.start + static_cast<uint32_t>(r % 900))
                                ? 1
                                : 0;
        EXPECT_EQ(answered, c.answered) << c.name;
        // The next second answers again.
        EXPECT_TRUE(limiter.allow(0x0a000000u, c.start + 1000)) << c.name;
    }
}

// A host that answered, as the searcher takes it.
bool takeanswer(CHostFinder& finder, const CDiscoveryAnswer& a, uint32_t address, uint16_t port,
                uint32_t now) {
    const std::vector<uint8_t> bytes = answerbytes(a);
    return finder.take(bytes.data(), bytes.size(), address, port, now);
}

// What take returns is whether the list has changed, not whether the packet was accepted: the
// repeated answer below moves heardat to 100 and still gives false. A host is known by its address
// and port together.
TEST(Discovery, TheSearcherListsTheHostsThatAnsweredItsOwnSearch) {
    CHostFinder finder;
    CDiscoveryAnswer a = sampleanswer();
    // Without a search open the token is 0, as the one here is made.
    a.token = 0;
    EXPECT_TRUE(takeanswer(finder, a, 1, 24680, 0));
    EXPECT_FALSE(takeanswer(finder, a, 1, 24680, 100)) << "the same answer changes nothing";
    ASSERT_EQ(finder.hosts().size(), 1u);
    EXPECT_EQ(finder.hosts()[0].heardat, 100u) << "but the host was heard again";
    a.machines = 4;
    EXPECT_TRUE(takeanswer(finder, a, 1, 24680, 200)) << "a newer answer refreshes the line";
    EXPECT_EQ(finder.hosts()[0].answer.machines, 4);
    EXPECT_TRUE(takeanswer(finder, a, 1, 24681, 200)) << "another port is another host";
    EXPECT_EQ(finder.hosts().size(), 2u);

    a.token = 99;
    EXPECT_FALSE(takeanswer(finder, a, 7, 24680, 200));
    EXPECT_EQ(finder.strangers, 1u) << "an answer to another search";
    const uint8_t junk[] = {'B', 'F', 'D', '!', 1, 0};
    EXPECT_FALSE(finder.take(junk, sizeof junk, 8, 24680, 200));
    EXPECT_EQ(finder.malformed, 1u);
    EXPECT_EQ(finder.hosts().size(), 2u);

    a.token = 0;
    // Twice as many new hosts as the list holds. Two are listed already, so it fills before the
    // loop ends; the later ones are turned away and do not push out the first line.
    for (uint32_t address = 10; address < 10 + 2 * FINDER_HOSTS; address++)
        takeanswer(finder, a, address, 24680, 300);
    EXPECT_EQ(finder.hosts().size(), size_t(FINDER_HOSTS)) << "the list has a bound";
    EXPECT_EQ(finder.hosts()[0].address, 1u) << "the first heard stay first";
}

// A UDP socket on 127.0.0.1 that the searcher is pointed at: it reads the requests.
struct Listener {
    int sock = -1;
    uint16_t port = 0;
    Listener() {
        // The port is left 0 in the address, so the system picks a free one and getsockname reads
        // it back. Should the socket or the bind fail, the port stays 0, which the test asserts on
        // before anything else.
        sock = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        getsockname(sock, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
        // The limit is 200000 microseconds. Without it, a check that no request came would block
        // for good in recv.
        timeval wait = {0, 200000};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~Listener() { close(sock); }
    // The tokens of the requests that have come, waiting up to 200 ms for the first
    // when wait says so.
    std::vector<uint32_t> requests(int most, bool wait = true) {
        std::vector<uint32_t> tokens;
        for (int i = 0; i < most; i++) {
            uint8_t data[64];
            // Only the first read waits; the rest take what is queued already. So requests(4) ends
            // after about 200 ms when nothing comes, and a fifth datagram stays for the next call.
            const ssize_t got = recv(sock, data, sizeof data, i == 0 && wait ? 0 : MSG_DONTWAIT);
            if (got < 0) break;
            uint32_t token = 0;
            if (parsediscovery(data, static_cast<size_t>(got), &token, nullptr) ==
                DISCOVERY_REQUEST)
                tokens.push_back(token);
        }
        return tokens;
    }
};

TEST(Discovery, TheSearcherSendsItsRoundsAtTheirPaceAndBoundAndLetsSilentHostsGo) {
    Listener listener;
    ASSERT_GT(listener.port, 0);
    CHostFinder finder;
    ASSERT_TRUE(finder.open(4242, "127.0.0.1", listener.port));
    EXPECT_TRUE(finder.searching());
    finder.poll(10000);
    EXPECT_EQ(listener.requests(4), std::vector<uint32_t>{4242}) << "the first round at once";
    finder.poll(10000 + FINDER_INTERVALMS - 1);
    EXPECT_TRUE(listener.requests(4).empty()) << "no round before its time";
    finder.poll(10000 + FINDER_INTERVALMS);
    EXPECT_EQ(listener.requests(4).size(), 1u);

    CDiscoveryAnswer a = sampleanswer();
    a.token = 4242;
    // The last time the host is heard. An age of exactly FINDER_STALEMS still counts as fresh and
    // one millisecond more does not; poll returns true on the call that drops the line.
    const uint32_t heard = 10000 + FINDER_INTERVALMS;
    ASSERT_TRUE(takeanswer(finder, a, htonl(INADDR_LOOPBACK), 5000, heard));
    EXPECT_FALSE(finder.poll(heard + FINDER_STALEMS)) << "still fresh";
    EXPECT_EQ(finder.hosts().size(), 1u);
    EXPECT_TRUE(finder.poll(heard + FINDER_STALEMS + 1)) << "gone silent";
    EXPECT_TRUE(finder.hosts().empty());

    // However long the page stays open, the rounds stop at their bound.
    uint32_t now = heard + FINDER_STALEMS + 1;
    // Fifty polls more than the bound, each a full interval apart, so the bound is reached however
    // many rounds went out above.
    for (int i = 0; i < FINDER_ROUNDS + 50; i++) {
        now += FINDER_INTERVALMS;
        finder.poll(now);
        // Empties the socket without waiting, or requests left over from here would be read after
        // the close and taken for new ones.
        listener.requests(8, false);
    }
    EXPECT_EQ(finder.rounds(), FINDER_ROUNDS);

    finder.close();
    EXPECT_FALSE(finder.searching());
    EXPECT_FALSE(finder.poll(now + FINDER_INTERVALMS));
    EXPECT_TRUE(listener.requests(4).empty()) << "a closed search sends nothing";
}

} // namespace
