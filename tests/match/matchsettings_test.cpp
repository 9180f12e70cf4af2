// The match-settings record: its bytes in both orders, what its reader refuses, what its
// check refuses, and that demos, the online start and a joiner's terms all refuse the
// same records.

#include "core/settings.h"
#include "demo/demo.h"
#include "match/matchsettings.h"
#include "net/packet.h"
#include "online/onlinematch.h"

#include "online/onlinesettings.h"
#include "online/onlinewire.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// The acceptable record that the tests start from and then change. Its numbers make a wrong byte
// order visible: the seed 0x01020304 is stored as 04 03 02 01, and the limit 300 needs two bytes,
// 2c 01. The golden bytes below spell out these values, so a change here needs the same change
// there.
CMatchSettings goodsettings() {
    CMatchSettings s;
    snprintf(s.gameversion, sizeof s.gameversion, "%s", DEMO_GAMEVERSION);
    s.numplayers = 4;
    s.numcpus = 1;
    s.modeindex = 2;
    s.smartcpu = true;
    s.limit = 300;
    s.winnertimer = 100;
    s.seed = 0x01020304;
    snprintf(s.levelname, sizeof s.levelname, "maps/a.map");
    s.levelhash = 0x1122334455667788ull;
    s.tilesethash = 0x0102030405060708ull;
    return s;
}

// Spaces may stand anywhere between bytes, which lets the golden pieces be joined in either order.
// The digits of a byte must stand together as a pair, since each round takes two characters and
// steps over both; cutting out exactly two keeps stoi from running on into later digits.
Bytes hex(const char* text) {
    Bytes b;
    for (const char* c = text; *c;) {
        if (*c == ' ') {
            c++;
            continue;
        }
        b.push_back(static_cast<uint8_t>(std::stoi(std::string(c, 2), nullptr, 16)));
        c += 2;
    }
    return b;
}

Bytes encoded(const CMatchSettings& s, CSettingsOrder order) {
    Bytes b;
    encodematchsettings(s, order, &b);
    return b;
}

// goodsettings as demo files and start packets have always held them.
const char* const GOLDEN_START = "31 2e 31 30 00 00 00 00 00 00 00 00 00 00 00 00" // "1.10"
                                 " 04 01 02 01 2c 01 00 00 64 00 00 00 04 03 02 01";
// The leading 0a is the length of the path, 10 characters; no terminator is stored after it.
const char* const GOLDEN_NAME = " 0a 6d 61 70 73 2f 61 2e 6d 61 70"; // "maps/a.map"
// The level's hash comes before the tileset's, each lowest byte first, so 0x1122334455667788
// begins with 88.
const char* const GOLDEN_HASHES = " 88 77 66 55 44 33 22 11 08 07 06 05 04 03 02 01";

// Compares field by field, with texts only up to their terminator, so leftover bytes behind it do
// not count. A new field must be added here, or the round trip will not compare it directly.
bool samesettings(const CMatchSettings& a, const CMatchSettings& b) {
    return strcmp(a.gameversion, b.gameversion) == 0 && a.numplayers == b.numplayers &&
           a.numcpus == b.numcpus && a.modeindex == b.modeindex && a.smartcpu == b.smartcpu &&
           a.limit == b.limit && a.winnertimer == b.winnertimer && a.seed == b.seed &&
           strcmp(a.levelname, b.levelname) == 0 && a.levelhash == b.levelhash &&
           a.tilesethash == b.tilesethash;
}

} // namespace

TEST(MatchSettings, BytesStayAsDemosAndStartsHoldThem) {
    const CMatchSettings s = goodsettings();
    // Both orders share the first 32 bytes; only the path and the two hashes change places.
    const Bytes namefirst = hex((std::string(GOLDEN_START) + GOLDEN_NAME + GOLDEN_HASHES).c_str());
    const Bytes hashesfirst =
        hex((std::string(GOLDEN_START) + GOLDEN_HASHES + GOLDEN_NAME).c_str());
    EXPECT_EQ(encoded(s, SETTINGS_NAMEFIRST), namefirst);
    EXPECT_EQ(encoded(s, SETTINGS_HASHESFIRST), hashesfirst);

    // A demo holds them right after its magic and format; a start after its round, peers,
    // delay, drop rule and the slots of four peers.
    CDemo demo;
    demo.settings = s;
    demo.frames.assign(3, 0);
    const Bytes file = encodedemo(demo);
    // The slice has exactly the record's length because the demo's frames are in the file too.
    EXPECT_EQ(Bytes(file.begin() + 10, file.begin() + 10 + namefirst.size()), namefirst);
    CPacket start;
    start.kind = PACKET_START;
    COnlineTerms terms;
    terms.header = s;
    encodeterms(terms, &start);
    const Bytes packet = encodepacket(start);
    // Compared up to the end of the packet, so this also shows that nothing follows the record in
    // a start.
    EXPECT_EQ(Bytes(packet.begin() + 16, packet.end()), hashesfirst);
}

TEST(MatchSettings, ComeBackAsTheyWereWritten) {
    CMatchSettings longest = goodsettings();
    // Leaves just the last byte for the terminator, which makes this the longest path the field
    // can hold.
    memset(longest.levelname, 'x', DEMO_LEVELNAMESIZE - 1);
    CMatchSettings plain = goodsettings();
    plain.smartcpu = false;
    plain.numcpus = 0;
    plain.numplayers = 2;
    plain.limit = 0;
    const CMatchSettings records[] = {goodsettings(), longest, plain};
    // Each record goes through both orders, because the path, the one part of variable length, is
    // in the middle in one and at the end in the other.
    for (CSettingsOrder order : {SETTINGS_NAMEFIRST, SETTINGS_HASHESFIRST})
        for (const CMatchSettings& s : records) {
            Bytes b = encoded(s, order);
            const size_t size = b.size();
            b.push_back(0xee); // what follows the record is not read
            CMatchSettings back;
            size_t used = 0;
            ASSERT_EQ(decodematchsettings(b.data(), b.size(), order, &back, &used), SETTINGS_READ)
                << s.levelname;
            // The size used must leave out the extra byte, so that a caller can go on reading
            // right behind the record.
            EXPECT_EQ(used, size);
            // With the path "maps/a.map" that is 49 fixed bytes, its length byte included, and 10
            // for the text.
            EXPECT_EQ(size, SETTINGS_FIXEDSIZE + strlen(s.levelname));
            EXPECT_TRUE(samesettings(back, s)) << "order " << order << ", level " << s.levelname;
            // Encoding the result again must give the same bytes, apart from the one appended
            // above.
            EXPECT_EQ(encoded(back, order), Bytes(b.begin(), b.end() - 1));
        }
}

TEST(MatchSettings, ReaderRefusesBytesThatAreNoRecord) {
    const Bytes good = encoded(goodsettings(), SETTINGS_NAMEFIRST);
    // Offsets for the name-first order. The version fills bytes 0 to 15, then players, computers
    // and mode take one each, which puts the steering at 19. The three 4-byte numbers end at 31,
    // the path's length is at 32 and its text starts at 33.
    const size_t AT_VERSION = 0, AT_STEERING = 19, AT_NAME = 33;
    struct Row {
        const char* shows;
        size_t at;
        uint8_t value;
    } rows[] = {
        {"a steering that does not exist", AT_STEERING, 2},
        {"a version with a control character", AT_VERSION + 1, '\t'},
        {"a version with bytes after its end", AT_VERSION + 10, 'x'},
        {"a version beyond printable text", AT_VERSION, 0x80},
        {"a level path with a control character", AT_NAME + 2, '\n'},
        {"a level path with a NUL inside", AT_NAME + 4, 0},
    };
    for (const Row& row : rows) {
        // One byte is changed in a fresh copy, so each refusal has a single cause. The length
        // stays whole, which is why the answer is malformed and not cut short.
        Bytes b = good;
        b[row.at] = row.value;
        CMatchSettings out;
        // Differs from the seed in the record, so a reader that filled in fields before refusing
        // would be noticed.
        out.seed = 77;
        size_t used = 0;
        EXPECT_EQ(decodematchsettings(b.data(), b.size(), SETTINGS_NAMEFIRST, &out, &used),
                  SETTINGS_MALFORMED)
            << row.shows;
        EXPECT_EQ(out.seed, 77u) << row.shows << ": a refused record leaves the output alone";
    }
    // Every cut, in either order, is short; none reads past the end (a copy of exactly
    // that size lets the sanitizer see it).
    for (CSettingsOrder order : {SETTINGS_NAMEFIRST, SETTINGS_HASHESFIRST}) {
        const Bytes whole = encoded(goodsettings(), order);
        // Starts with no bytes at all, where data() of the empty vector may be null, and stops one
        // byte short of the whole record.
        for (size_t n = 0; n < whole.size(); n++) {
            const Bytes cut(whole.begin(), whole.begin() + n);
            CMatchSettings out;
            size_t used = 0;
            EXPECT_EQ(decodematchsettings(cut.data(), cut.size(), order, &out, &used),
                      SETTINGS_CUTSHORT)
                << "order " << order << ", cut to " << n << " bytes";
        }
    }
}

namespace {

// A record changed in one way, and what the check makes of it.
struct CheckRow {
    const char* shows;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(CMatchSettings&);
    // A set of bits: 0 means acceptable, and one record can have both faults at once.
    unsigned faults;
};

// Two tests run through this table, one asking the check directly and one going through demo
// files, start packets and a joiner's terms, so a new row must hold for all of them. What a row
// does not change stays as in goodsettings.
const CheckRow CHECKS[] = {
    {"four players, one a computer", [](CMatchSettings&) {}, 0},
    {"two players, no computers",
     [](CMatchSettings& s) {
         // The base record has one computer, which is accepted with four players but not with two
         // or three, so rows with fewer players must clear the computers too to remain acceptable.
         s.numplayers = 2;
         s.numcpus = 0;
     },
     0},
    {"three players, no computers",
     [](CMatchSettings& s) {
         s.numplayers = 3;
         s.numcpus = 0;
     },
     0},
    {"all four slots the computer's", [](CMatchSettings& s) { s.numcpus = 4; }, 0},
    {"the last mode", [](CMatchSettings& s) { s.modeindex = NUM_GAMEMODES - 1; }, 0},
    {"no limit and no countdown",
     [](CMatchSettings& s) {
         // Zero is the lowest value accepted for both; the rows with -1 and -5 further down are
         // refused.
         s.limit = 0;
         s.winnertimer = 0;
     },
     0},
    {"the longest level path",
     [](CMatchSettings& s) {
         memset(s.levelname, 'x', DEMO_LEVELNAMESIZE - 1);
         // The terminator separates this accepted path from the refused one below, which fills the
         // whole field.
         s.levelname[DEMO_LEVELNAMESIZE - 1] = '\0';
     },
     0},
    {"another game version", [](CMatchSettings& s) { strcpy(s.gameversion, "1.09"); },
     SETTINGS_OTHERGAME},
    {"no game version", [](CMatchSettings& s) { s.gameversion[0] = '\0'; }, SETTINGS_OTHERGAME},
    {"a longer version that starts the same",
     [](CMatchSettings& s) { strcpy(s.gameversion, DEMO_GAMEVERSION ".1"); }, SETTINGS_OTHERGAME},
    {"one player", [](CMatchSettings& s) { s.numplayers = 1; }, SETTINGS_OUTOFRANGE},
    {"five players", [](CMatchSettings& s) { s.numplayers = 5; }, SETTINGS_OUTOFRANGE},
    {"five computers", [](CMatchSettings& s) { s.numcpus = 5; }, SETTINGS_OUTOFRANGE},
    {"a negative number of computers", [](CMatchSettings& s) { s.numcpus = -1; },
     SETTINGS_OUTOFRANGE},
    {"computers with three players",
     [](CMatchSettings& s) {
         s.numplayers = 3;
         s.numcpus = 1;
     },
     SETTINGS_OUTOFRANGE},
    {"computers with two players",
     [](CMatchSettings& s) {
         s.numplayers = 2;
         s.numcpus = 2;
     },
     SETTINGS_OUTOFRANGE},
    {"a mode past the last", [](CMatchSettings& s) { s.modeindex = NUM_GAMEMODES; },
     SETTINGS_OUTOFRANGE},
    {"a negative mode", [](CMatchSettings& s) { s.modeindex = -1; }, SETTINGS_OUTOFRANGE},
    {"a negative limit", [](CMatchSettings& s) { s.limit = -1; }, SETTINGS_OUTOFRANGE},
    {"a negative countdown", [](CMatchSettings& s) { s.winnertimer = -5; }, SETTINGS_OUTOFRANGE},
    {"no level path", [](CMatchSettings& s) { s.levelname[0] = '\0'; }, SETTINGS_OUTOFRANGE},
    {"a level path without its end",
     [](CMatchSettings& s) { memset(s.levelname, 'a', sizeof s.levelname); }, SETTINGS_OUTOFRANGE},
    {"another version with five players",
     [](CMatchSettings& s) {
         // The check must not stop at the first fault it finds: both bits are expected.
         strcpy(s.gameversion, "2.0");
         s.numplayers = 5;
     },
     SETTINGS_OTHERGAME | SETTINGS_OUTOFRANGE},
};

} // namespace

TEST(MatchSettings, CheckRefusesWhatNoMatchOfThisGameCanHave) {
    for (const CheckRow& row : CHECKS) {
        // A fresh record for each row, so that changes do not add up.
        CMatchSettings s = goodsettings();
        row.change(s);
        EXPECT_EQ(checkmatchsettings(s), row.faults) << row.shows;
    }
}

// Each container refuses a record for the same faults, with its own words: a demo file
// says why, a start that cannot be played is malformed (one from another version is
// taken, for the joiner to decline with that reason), and a joiner's terms say why.
TEST(MatchSettings, DemosStartsAndTermsRefuseTheSameRecords) {
    for (const CheckRow& row : CHECKS) {
        SCOPED_TRACE(row.shows);
        CMatchSettings s = goodsettings();
        row.change(s);
        // The record must go through the bytes to test their readers: a level path that
        // does not end inside its field is written cut to the longest one.
        if (strnlen(s.levelname, sizeof s.levelname) == sizeof s.levelname) continue;

        CDemo demo;
        demo.settings = s;
        demo.frames.assign(5, 0);
        const Bytes file = encodedemo(demo);
        CDemo readdemo;
        char why[DEMO_ERRORSIZE] = "";
        const bool demotaken = decodedemo(file.data(), file.size(), &readdemo, why, sizeof why);

        CPacket start;
        start.kind = PACKET_START;
        // These values are ones a start is accepted with, as the rows without faults show, so the
        // parse result depends on the settings alone.
        start.round = 1;
        start.peerindex = 1;
        COnlineTerms terms;
        terms.peers = 2;
        terms.header = s;
        dealslots(s, 2, terms.owned);
        encodeterms(terms, &start);
        const Bytes packet = encodepacket(start);
        const CParseResult parsed = parseonlinepacket(packet.data(), packet.size(), nullptr);

        char decline[ONLINE_LINESIZE] = "";
        // Starts as true, so the refusals expected below can only come from the call itself.
        bool termstaken = true;
        if (row.faults) // acceptable terms go on to the level ring, which is not here
            capturelog([&] { termstaken = acceptonlineterms(terms, decline, sizeof decline); });

        if (!row.faults) {
            EXPECT_TRUE(demotaken) << why;
            EXPECT_EQ(parsed, PARSE_OK);
        } else if (row.faults & SETTINGS_OTHERGAME) {
            // A record with both faults lands here too, since the demo and the joiner name the
            // version before the range. The packet parser goes by the range alone: "1.09" with
            // four players is PARSE_OK, "2.0" with five is PARSE_MALFORMED.
            EXPECT_FALSE(demotaken);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // the beginning of the message and leaves the rest of it open.
            EXPECT_EQ(std::string(why).rfind("was recorded by Bopfray ", 0), 0u) << why;
            EXPECT_EQ(parsed, (row.faults & SETTINGS_OUTOFRANGE) ? PARSE_MALFORMED : PARSE_OK);
            EXPECT_FALSE(termstaken);
            EXPECT_STREQ(decline, "the game versions differ");
        } else {
            EXPECT_FALSE(demotaken);
            EXPECT_STREQ(why, "has settings no match can have");
            EXPECT_EQ(parsed, PARSE_MALFORMED);
            EXPECT_FALSE(termstaken);
            EXPECT_STREQ(decline, "the host's settings are out of range for the joiner");
        }
    }
}
