// The packet format: every kind comes back as it was written, and anything else is
// refused by the parser, which never reads past the bytes it was given.

#include "net/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the packet encoder and parser against each other, and the parser against damaged bytes.
// The makers at the top each build a sound packet; the round trip tests encode it, parse it and
// encode it again, and the tables of broken packets spoil the same bytes at fixed offsets. Makers
// and tables are therefore tied: a text of another length or a field moved in the format changes
// what an offset hits, and a case may then be refused for another reason than the one it names.
// The last test leaves the bytes and checks the order of sequence numbers.
CPacket inputpacket() {
    CPacket p;
    p.kind = PACKET_INPUT;
    p.input.sequence = 77;
    p.input.from = 1;
    p.input.to = 2;
    p.input.frame = 1234;
    p.input.advantage = -2;
    p.input.ack = 1230;
    p.input.first = 1225;
    p.input.count = 3;
    // Twelve bits are in use, three for each slot. Stored low byte first from byte 26, the first
    // word has its high half at 27, so the 0x10 that the table writes there sets bit 12, just past
    // the fourth slot.
    p.input.controls[0] = 0x038;
    p.input.controls[1] = 0x008;
    p.input.controls[2] = 0xe38;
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
    // The version lies at bytes 3 to 6 of the packet with its terminator at 7, and the name at 19
    // to 22 with its own at 23. The tables write at 10 and 26, behind the terminators: those bytes
    // must be zero, so that one text has one encoding.
    strcpy(p.version, "1.10");
    strcpy(p.name, "Anna");
    return p;
}

// Three machines: the host plays slots 1 and 4, the others 2 and 3; the third has a
// name of the whole 12 bytes, and its round trip is not known.
CPacket rosterpacket() {
    CPacket p;
    p.kind = PACKET_ROSTER;
    p.peerindex = 2;
    CRoster& r = p.roster;
    r.machines = p.machines = 3;
    strcpy(r.names[0], "Anna");
    strcpy(r.names[1], "Bo");
    strcpy(r.names[2], "Christabella");
    // One bit for each slot here, not three as in the control words: 0x9 is slots 1 and 4. The
    // masks must not overlap; 0x9, 0x2 and 0x4 add up to 0xf, the four players set below.
    r.slots[0] = 0x9;
    r.slots[1] = 0x2;
    r.slots[2] = 0x4;
    r.pings[0] = 0;
    r.pings[1] = 87;
    r.pings[2] = PACKET_NOPING;
    r.players = 4;
    r.computers = 0;
    r.mode = 2;
    r.limit = 5;
    strcpy(r.level, "arena.map");
    return p;
}

// A start's terms are bytes to the packet layer: the parser only sees their length.
CPacket startpacket() {
    CPacket p;
    p.kind = PACKET_START;
    p.round = 3;
    p.peerindex = 1;
    const char terms[] = "any terms at all";
    // The terminator is left out: 16 bytes go out, and the reader gets their number from termsize,
    // not from a zero byte.
    p.termsize = sizeof terms - 1;
    memcpy(p.terms, terms, sizeof terms - 1);
    return p;
}

CPacket droppacket() {
    CPacket p;
    p.kind = PACKET_DROP;
    p.dropped = 2;
    p.frame = 500;
    p.count = 3;
    p.reason = 2;
    // The controls start at byte 10, behind the reason at 9, so the table's 0xf0 at byte 11 sets
    // bits 12 to 15 of this first one.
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
    memset(longname.terms, 'x', PACKET_TERMSMAX);
    longname.termsize = PACKET_TERMSMAX;
    CPacket noterms = startpacket();
    noterms.termsize = 0;
    const CPacket packets[] = {inputpacket(),
                               welcomepacket(),
                               hellopacket(),
                               startpacket(),
                               longname,
                               noterms,
                               droppacket(),
                               declinepacket(),
                               checkpacket(),
                               simple(PACKET_REFUSE),
                               rosterpacket(),
                               simple(PACKET_READY),
                               simple(PACKET_GO),
                               simple(PACKET_DESYNC),
                               simple(PACKET_RESULTS),
                               simple(PACKET_AGAIN)};
    // Comparing the two encodings catches a field that the parser drops or alters, without listing
    // the fields of each kind. A field that encoder and parser both leave out would pass, which is
    // why single fields are read back further down.
    for (const CPacket& p : packets) {
        const std::vector<uint8_t> bytes = encodepacket(p);
        // In this list only a start has a bound of its own, since its terms may be longer than
        // PACKET_MAX allows; the other kinds keep to the general one.
        ASSERT_LE(bytes.size(), p.kind == PACKET_START ? packetstartmax() : PACKET_MAX);
        CPacket q;
        ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), &q), PARSE_OK) << "kind " << p.kind;
        EXPECT_EQ(encodepacket(q), bytes);
        EXPECT_EQ(q.kind, p.kind);
    }
    // The longest start is larger than any other packet and still taken.
    EXPECT_EQ(encodepacket(longname).size(), packetstartmax());
    EXPECT_GT(packetstartmax(), static_cast<size_t>(PACKET_MAX));

    // This q is used again for the packets that follow, so it still holds values from the ones
    // before. The empty name read after Anna shows that the parser clears what a packet does not
    // say.
    CPacket q;
    const std::vector<uint8_t> bytes = encodepacket(inputpacket());
    ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), &q), PARSE_OK);
    EXPECT_EQ(q.input.sequence, 77u);
    EXPECT_EQ(q.input.to, 2);
    EXPECT_EQ(q.input.advantage, -2);
    EXPECT_EQ(q.input.first, 1225u);
    EXPECT_EQ(q.input.controls[2], 0xe38);
    const std::vector<uint8_t> s = encodepacket(startpacket());
    ASSERT_EQ(parsepacket(s.data(), s.size(), &q), PARSE_OK);
    EXPECT_EQ(q.round, 3);
    EXPECT_EQ(q.peerindex, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.terms), q.termsize), "any terms at all");
    const std::vector<uint8_t> h = encodepacket(hellopacket());
    ASSERT_EQ(parsepacket(h.data(), h.size(), &q), PARSE_OK);
    EXPECT_STREQ(q.version, "1.10");
    EXPECT_STREQ(q.name, "Anna");
    EXPECT_TRUE(q.named);
    // A game from before names says its version alone, and is read so.
    CPacket unnamed = hellopacket();
    unnamed.named = false;
    const std::vector<uint8_t> u = encodepacket(unnamed);
    // Only the name's field goes, and 19 bytes remain. Sizes between the two forms are no hello,
    // as the case with half a name field shows.
    EXPECT_EQ(u.size(), h.size() - PACKET_NAMESIZE);
    ASSERT_EQ(parsepacket(u.data(), u.size(), &q), PARSE_OK);
    EXPECT_STREQ(q.version, "1.10");
    EXPECT_FALSE(q.named);
    EXPECT_STREQ(q.name, "");
    EXPECT_EQ(encodepacket(q), u);
    const std::vector<uint8_t> r = encodepacket(rosterpacket());
    ASSERT_EQ(parsepacket(r.data(), r.size(), &q), PARSE_OK);
    EXPECT_EQ(q.peerindex, 2);
    EXPECT_EQ(q.machines, 3);
    EXPECT_EQ(q.roster.machines, 3);
    EXPECT_STREQ(q.roster.names[1], "Bo");
    EXPECT_STREQ(q.roster.names[2], "Christabella");
    EXPECT_STREQ(q.roster.names[3], "");
    EXPECT_EQ(q.roster.slots[0], 0x9);
    EXPECT_EQ(q.roster.pings[1], 87);
    EXPECT_EQ(q.roster.pings[2], PACKET_NOPING);
    EXPECT_EQ(q.roster.players, 4);
    EXPECT_EQ(q.roster.mode, 2);
    EXPECT_EQ(q.roster.limit, 5);
    EXPECT_STREQ(q.roster.level, "arena.map");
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
    // Bytes 0 and 1 are the magic and byte 2 the kind; numbers of more than one byte go low byte
    // first. An input has the sender at 7, the destination at 8, the count at 9 and its controls
    // from 26, two bytes each, which makes 32 bytes for three. A roster has four rows of 15 bytes
    // from 5, filled or not: 12 for the name, one for the slots, two for the round trip. The
    // players follow at 65, the computers at 66 and the level's length at 72.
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
             // The size is made to fit the count, so the limit on the count is the only thing left
             // to refuse. With a size that did not fit, the length check would refuse the packet
             // and a missing limit would go unnoticed.
             b[9] = PACKET_INPUTS + 1;
             b.resize(26 + 2 * (PACKET_INPUTS + 1));
         },
         PARSE_MALFORMED},
        {"count larger than the controls sent", inputpacket, [](Bytes& b) { b[9] = 4; },
         PARSE_MALFORMED},
        {"sender past the last peer", inputpacket, [](Bytes& b) { b[7] = PACKET_PEERS; },
         PARSE_MALFORMED},
        {"destination past the last peer", inputpacket, [](Bytes& b) { b[8] = PACKET_PEERS; },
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
        {"a hello with half a name field", hellopacket, [](Bytes& b) { b.resize(b.size() - 6); },
         PARSE_MALFORMED},
        {"a hello whose name field is a byte longer", hellopacket,
         [](Bytes& b) { b.insert(b.begin() + 19 + PACKET_NAMESIZE, 'x'); }, PARSE_MALFORMED},
        {"a hello with bytes after its name's end", hellopacket, [](Bytes& b) { b[26] = 'x'; },
         PARSE_MALFORMED},
        {"a hello of ten kilobytes", hellopacket, [](Bytes& b) { b.resize(10240, 'a'); },
         PARSE_OVERSIZED},
        {"a roster of one machine", rosterpacket, [](Bytes& b) { b[4] = 1; }, PARSE_MALFORMED},
        {"a roster of five machines", rosterpacket, [](Bytes& b) { b[4] = 5; }, PARSE_MALFORMED},
        {"a roster to the host", rosterpacket, [](Bytes& b) { b[3] = 0; }, PARSE_MALFORMED},
        {"a roster to a machine it does not list", rosterpacket, [](Bytes& b) { b[3] = 3; },
         PARSE_MALFORMED},
        {"roster: one slot for two machines", rosterpacket, [](Bytes& b) { b[5 + 15 + 12] = 1; },
         PARSE_MALFORMED},
        {"roster: a fifth slot", rosterpacket, [](Bytes& b) { b[5 + 12] = 0x19; }, PARSE_MALFORMED},
        {"roster: a name past the machines listed", rosterpacket,
         [](Bytes& b) { b[5 + 3 * 15] = 'Z'; }, PARSE_MALFORMED},
        {"roster: a round trip past the machines listed", rosterpacket,
         [](Bytes& b) { b[5 + 3 * 15 + 13] = 1; }, PARSE_MALFORMED},
        {"roster: one player", rosterpacket, [](Bytes& b) { b[65] = 1; }, PARSE_MALFORMED},
        {"roster: more computers than players", rosterpacket, [](Bytes& b) { b[66] = 5; },
         PARSE_MALFORMED},
        {"roster: a limit below nothing", rosterpacket, [](Bytes& b) { b[71] = 0x80; },
         PARSE_MALFORMED},
        {"roster: a level with a control character", rosterpacket, [](Bytes& b) { b[74] = '\t'; },
         PARSE_MALFORMED},
        {"roster: a level longer than the bytes sent", rosterpacket, [](Bytes& b) { b[72]++; },
         PARSE_MALFORMED},
        {"roster: a level name past the longest carried", rosterpacket,
         [](Bytes& b) {
             // The letters are sent in full, so the length itself is over the limit and not merely
             // larger than what follows.
             b[72] = PACKET_LEVELSHOWN + 1;
             b.resize(73 + PACKET_LEVELSHOWN + 1, 'x');
         },
         PARSE_MALFORMED},
        {"start: the joiner told it is the host", startpacket, [](Bytes& b) { b[4] = 0; },
         PARSE_MALFORMED},
        {"start: the joiner told it is past the last peer", startpacket,
         [](Bytes& b) { b[4] = PACKET_PEERS; }, PARSE_MALFORMED},
        {"start: round 0", startpacket, [](Bytes& b) { b[3] = 0; }, PARSE_MALFORMED},
        {"start: cut before the peer index", startpacket, [](Bytes& b) { b.resize(4); },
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
             // Frame 500 is 0x1f4, stored low byte first, so both of its used bytes have to change
             // to make it 2. Three controls leading up to frame 2 would begin at -1.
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
        {"results: with bytes after it", [] { return simple(PACKET_RESULTS); },
         [](Bytes& b) { b.push_back(0); }, PARSE_MALFORMED},
        {"again: with bytes after it", [] { return simple(PACKET_AGAIN); },
         [](Bytes& b) { b.push_back(1); }, PARSE_MALFORMED},
        {"a kind after the last one", [] { return simple(PACKET_AGAIN); },
         [](Bytes& b) { b[2] = PACKET_AGAIN + 1; }, PARSE_MALFORMED},
    };
    for (const Case& c : cases) {
        Bytes bytes = encodepacket(c.make());
        // Parsing the packet first proves that the refusal comes from the spoiling; a maker that
        // had drifted out of range would otherwise let its cases pass for the wrong reason. A null
        // output is allowed and only asks for the verdict.
        ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), nullptr), PARSE_OK)
            << c.what << ": the packet is sound before it is spoilt";
        c.spoil(bytes);
        // A copy of exactly that size, so a read past its end is caught by the sanitizer.
        Bytes exact(bytes);
        // No packet has the kind -5, so a write to it would show: the parser has to finish its
        // checks before it fills in the output.
        CPacket out;
        out.kind = -5;
        EXPECT_EQ(parsepacket(exact.data(), exact.size(), &out), c.expected) << c.what;
        EXPECT_EQ(out.kind, -5) << c.what << ": a refused packet leaves the output alone";
    }
    // No bytes at all, not even an address: the size has to be looked at before the pointer is
    // followed.
    EXPECT_EQ(parsepacket(nullptr, 0, nullptr), PARSE_MALFORMED);
}

// The roster rosterpacket() lists, as a watcher is sent it: four watchers, the receiver
// the third of them, one with a name of the whole 12 bytes and one whose round trip is
// not known.
CPacket watcherroster() {
    CPacket p = rosterpacket();
    // Stands in place of a machine's index and marks the receiver as a watcher. Its own line,
    // mywatcher, is then required, where a machine's roster must leave it at PACKET_NOWATCHER.
    p.peerindex = PACKET_TOWATCHER;
    CRoster& r = p.roster;
    r.watchers = PACKET_WATCHERS;
    const char* const names[PACKET_WATCHERS] = {"Dag", "Edwina Maria", "Fa", "root 2"};
    const uint16_t pings[PACKET_WATCHERS] = {12, 300, PACKET_NOPING, 0};
    for (int w = 0; w < PACKET_WATCHERS; w++) {
        strcpy(r.watchernames[w], names[w]);
        r.watcherpings[w] = pings[w];
    }
    r.mywatcher = 2;
    return p;
}

// A roster lists its watchers after the host's choice, and tells a watcher its own line;
// a player is told it has none, and anything else about the watchers is refused.
TEST(PacketTest, RostersListTheWatchers) {
    typedef std::vector<uint8_t> Bytes;
    CPacket longest = watcherroster();
    // With the longest level name that is carried and all the watchers' lines in use, this is the
    // largest roster there can be. A longer level name or more watchers may therefore call for a
    // higher PACKET_MAX.
    memset(longest.roster.level, 'x', PACKET_LEVELSHOWN);
    longest.roster.level[PACKET_LEVELSHOWN] = '\0';
    const Bytes big = encodepacket(longest);
    EXPECT_LE(big.size(), static_cast<size_t>(PACKET_MAX)) << "the largest roster is no start";
    ASSERT_EQ(parsepacket(big.data(), big.size(), nullptr), PARSE_OK);

    const Bytes b = encodepacket(watcherroster());
    CPacket q;
    ASSERT_EQ(parsepacket(b.data(), b.size(), &q), PARSE_OK);
    EXPECT_EQ(encodepacket(q), b);
    EXPECT_EQ(q.peerindex, PACKET_TOWATCHER);
    EXPECT_EQ(q.roster.watchers, PACKET_WATCHERS);
    EXPECT_EQ(q.roster.mywatcher, 2);
    EXPECT_STREQ(q.roster.watchernames[0], "Dag");
    EXPECT_STREQ(q.roster.watchernames[1], "Edwina Maria");
    EXPECT_STREQ(q.roster.watchernames[3], "root 2");
    EXPECT_EQ(q.roster.watcherpings[1], 300);
    EXPECT_EQ(q.roster.watcherpings[2], PACKET_NOPING);
    EXPECT_STREQ(q.roster.names[2], "Christabella") << "the machines are read as before";
    EXPECT_STREQ(q.roster.level, "arena.map");

    // A player's roster of the same watchers: no line of its own.
    CPacket toplayer = watcherroster();
    // Both fields change together: a machine's index with a watcher's line is refused, as one of
    // the cases below shows.
    toplayer.peerindex = 2;
    toplayer.roster.mywatcher = PACKET_NOWATCHER;
    const Bytes t = encodepacket(toplayer);
    ASSERT_EQ(parsepacket(t.data(), t.size(), &q), PARSE_OK);
    EXPECT_EQ(q.roster.mywatcher, PACKET_NOWATCHER);
    EXPECT_EQ(q.roster.watchers, PACKET_WATCHERS);
    // And one without watchers ends with the two bytes that say so.
    const Bytes none = encodepacket(rosterpacket());
    ASSERT_EQ(parsepacket(none.data(), none.size(), &q), PARSE_OK);
    EXPECT_EQ(q.roster.watchers, 0);
    EXPECT_EQ(q.roster.mywatcher, PACKET_NOWATCHER);
    // Four lines of 14 bytes are gone: the roster shrinks from 140 bytes to 84.
    EXPECT_EQ(none.size(), b.size() - PACKET_WATCHERS * (PACKET_NAMESIZE + 2));
    EXPECT_EQ(none[none.size() - 2], PACKET_NOWATCHER);
    EXPECT_EQ(none.back(), 0);

    // The watchers' part of watcherroster(): the receiver's line, the count, the lines.
    const size_t mine = 73 + strlen("arena.map"), count = mine + 1, lines = count + 1;
    // A line is 12 bytes of name and two of round trip. With the nine letters of arena.map the
    // receiver's line is byte 82, the count is byte 83, and the watchers' lines begin at 84.
    const size_t line = PACKET_NAMESIZE + 2;
    struct Case {
        const char* what;
        CPacket packet;
        std::function<void(Bytes&)> spoil;
    };
    // Dag has its terminator at byte 87, so the write four bytes into the first line lands at 88,
    // behind it. Lines are numbered 0 to 3, which makes PACKET_WATCHERS the first number past
    // them.
    const Case cases[] = {
        {"five watchers", watcherroster(),
         [&](Bytes& x) {
             // A fifth line is sent as well, its 14 bytes a full name of letters and a round trip,
             // so that only the count is past the limit.
             x[count] = PACKET_WATCHERS + 1;
             x.insert(x.end(), line, 'a');
         }},
        {"more watchers than the lines sent", watcherroster(), [&](Bytes& x) { x[count] = 3; }},
        {"the last watcher's line a byte short", watcherroster(),
         [&](Bytes& x) { x.resize(x.size() - 1); }},
        {"a byte after the last watcher", watcherroster(), [](Bytes& x) { x.push_back(0); }},
        {"a watcher's name with bytes after its end", watcherroster(),
         [&](Bytes& x) { x[lines + 4] = 'x'; }},
        {"a watcher told a line past those listed", watcherroster(),
         [&](Bytes& x) { x[mine] = PACKET_WATCHERS; }},
        {"a watcher told no line of its own", watcherroster(),
         [&](Bytes& x) { x[mine] = PACKET_NOWATCHER; }},
        {"a player told a watcher's line", toplayer, [&](Bytes& x) { x[mine] = 0; }},
        {"a roster that ends at the level", rosterpacket(),
         [](Bytes& x) { x.resize(x.size() - 2); }},
        {"a roster with the watchers' count alone", rosterpacket(), [](Bytes& x) { x.pop_back(); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = encodepacket(c.packet);
        ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), nullptr), PARSE_OK)
            << c.what << ": the packet is sound before it is spoilt";
        c.spoil(bytes);
        Bytes exact(bytes);
        EXPECT_EQ(parsepacket(exact.data(), exact.size(), nullptr), PARSE_MALFORMED) << c.what;
    }
}

// The input packets of one sender: its own controls only, each sequence number once
// and rising; the rest counted by cause.
// A watcher's packets: the terms it watches by, the confirmed frames it is sent and what
// it says it holds come back as written; anything else is refused, and a watcher's start
// is never taken for a player's.
TEST(PacketTest, WatcherPacketsComeBackAndBrokenOnesAreRefused) {
    CPacket watch;
    watch.kind = PACKET_WATCH;
    // A watch carries the reason the receiver watches, and not every refusal will do: the same
    // packet with REFUSE_VERSION is refused below.
    watch.reason = REFUSE_BEGUN;
    CPacket watchstart = startpacket();
    watchstart.kind = PACKET_WATCHSTART;
    // A watcher's start has to have round 1 and peer 0, the very index a player's start may not
    // have. So a start of one sort with its kind changed into the other does not parse.
    watchstart.round = 1;
    watchstart.peerindex = 0;
    CPacket longstart = watchstart;
    longstart.termsize = PACKET_TERMSMAX;
    memset(longstart.terms, 'x', PACKET_TERMSMAX);
    CPacket frames;
    frames.kind = PACKET_FRAMES;
    frames.frame = 4000;
    frames.count = PACKET_FRAMESSEND;
    // Steps of 37 give neighbouring frames different controls, for example 185 at index 5, so a
    // read shifted by one frame would show.
    for (int i = 0; i < frames.count; i++)
        frames.controls[i] = static_cast<uint16_t>((i * 37) & PACKET_CONTROLMASK);
    CPacket watched;
    watched.kind = PACKET_WATCHED;
    watched.frame = 4064;
    for (const CPacket& p : {watch, watchstart, longstart, frames, watched}) {
        const std::vector<uint8_t> bytes = encodepacket(p);
        CPacket q;
        ASSERT_EQ(parsepacket(bytes.data(), bytes.size(), &q), PARSE_OK) << "kind " << p.kind;
        EXPECT_EQ(encodepacket(q), bytes) << "kind " << p.kind;
    }
    EXPECT_EQ(encodepacket(longstart).size(), packetstartmax());
    CPacket q;
    std::vector<uint8_t> b = encodepacket(frames);
    ASSERT_EQ(parsepacket(b.data(), b.size(), &q), PARSE_OK);
    EXPECT_EQ(q.frame, 4000u);
    EXPECT_EQ(q.count, PACKET_FRAMESSEND);
    EXPECT_EQ(q.controls[5], frames.controls[5]);

    typedef std::vector<uint8_t> Bytes;
    struct Case {
        const char* what;
        CPacket packet;
        std::function<void(Bytes&)> spoil;
    };
    // The encoder writes values out of range as they are, so a wrong field can be made by setting
    // it; the cases built this way need no spoiling and pass null.
    CPacket watchversion = watch;
    watchversion.reason = REFUSE_VERSION;
    CPacket startofnopeer = startpacket();
    startofnopeer.peerindex = 0;
    CPacket watchstartofapeer = watchstart;
    watchstartofapeer.peerindex = 1;
    CPacket watchstartround = watchstart;
    watchstartround.round = 2;
    const Case cases[] = {
        {"a watcher told it watches for its version", watchversion, nullptr},
        {"a watch one byte long", watch, [](Bytes& b) { b.push_back(0); }},
        {"a player's start for peer 0", startofnopeer, nullptr},
        {"a watcher's start for a peer", watchstartofapeer, nullptr},
        {"a watcher's start of a later round", watchstartround, nullptr},
        {"no frames", frames,
         [](Bytes& b) {
             // Byte 7 is the count and the controls start at 8, so 8 bytes are exactly a packet
             // without controls: the length fits, and the refusal is for the count of 0.
             b[7] = 0;
             b.resize(8);
         }},
        {"more frames than a packet carries", frames,
         [](Bytes& b) {
             b[7] = PACKET_FRAMESSEND + 1;
             b.push_back(0);
             b.push_back(0);
         }},
        {"frames one byte short", frames, [](Bytes& b) { b.pop_back(); }},
        {"frames of controls past every slot", frames, [](Bytes& b) { b[9] = 0xf0; }},
        {"a watched one byte short", watched, [](Bytes& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        Bytes bytes = encodepacket(c.packet);
        // An empty std::function throws when called, hence the test. The packets are not parsed
        // before the spoiling as in the other tables, since some of them are wrong from the start.
        if (c.spoil) c.spoil(bytes);
        EXPECT_EQ(parsepacket(bytes.data(), bytes.size(), nullptr), PARSE_MALFORMED) << c.what;
    }
}

// The highest number admitted is kept in last, and only what lies above it is let in, from the
// expected sender, 1 here. The steps share last and the counters, so their order is part of the
// test.
TEST(PacketTest, InputsAreAdmittedOncePerSequence) {
    struct Step {
        int32_t from;
        uint32_t sequence;
        bool admitted;
    };
    // From 12 a jump of PACKET_SEQUENCEJUMP is still allowed, and the refused step before it must
    // leave last at 12, or that one would look old. Likewise the 9 in peer 0's name must not move
    // last, since peer 1's own 9 follows.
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
        p.input.sequence = s.sequence;
        EXPECT_EQ(admitinput(p, 1, &last, &counts), s.admitted)
            << "from " << s.from << ", sequence " << s.sequence;
    }
    EXPECT_EQ(last, 12u + PACKET_SEQUENCEJUMP);
    // The three replays are the second 6, the 4 and the 10. Each refused step is counted under one
    // cause, five in all.
    EXPECT_EQ(counts.replayed, 3u);
    EXPECT_EQ(counts.outofrange, 1u);
    EXPECT_EQ(counts.unknown, 1u);
    CPacket hello = hellopacket();
    EXPECT_FALSE(admitinput(hello, 1, &last, &counts));
    EXPECT_EQ(counts.unknown, 2u);
}

} // namespace
