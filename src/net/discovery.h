#pragma once
// Finding hosts on the local network: the datagrams a searching machine sends to the
// game's port and a host's answers, as bytes, and the host's bound on its answers.
// They travel on the host's own UDP port beside its online packets, so each starts
// with four magic bytes no online packet to a host begins with, and a format version;
// anything else is refused whole.
//
//   request  "BFD?" u8 format version, u32 token chosen by the searcher
//   answer   "BFD!" u8 format version, u32 the request's token, u8 begun (0 waiting,
//            1 playing), u8 machines joined (the host included), u8 machines at most,
//            then four texts, each u8 length and printable bytes: the game version,
//            the host's name, its level and its mode

#include <cstddef>
#include <cstdint>
#include <vector>

#define DISCOVERY_FORMAT 1       // the format version written and the only one read
#define DISCOVERY_REQUESTSIZE 9  // bytes of a request
#define DISCOVERY_MAX 128        // bytes of the longest answer
#define DISCOVERY_VERSIONSIZE 16 // characters of the game version at most
#define DISCOVERY_NAMESIZE 24    // characters of the host's name at most
#define DISCOVERY_LEVELSIZE 48   // characters of the level's name at most
#define DISCOVERY_MODESIZE 24    // characters of the mode's text at most
#define DISCOVERY_MACHINESMAX 16 // machines of a session a reader takes at most

// A host's answer, its texts NUL-terminated.
struct CDiscoveryAnswer {
    uint32_t token = 0;
    bool begun = false;
    int32_t machines = 1;
    int32_t slots = 1;
    char version[DISCOVERY_VERSIONSIZE + 1] = "";
    char name[DISCOVERY_NAMESIZE + 1] = "";
    char level[DISCOVERY_LEVELSIZE + 1] = "";
    char mode[DISCOVERY_MODESIZE + 1] = "";
};

enum CDiscoveryKind {
    DISCOVERY_NONE,      // not a discovery datagram at all: it is some other packet's
    DISCOVERY_REQUEST,   // a well-formed request
    DISCOVERY_ANSWER,    // a well-formed answer
    DISCOVERY_MALFORMED, // has the magic of one but is not a whole, valid one
};

// Reads one datagram. A request fills token, an answer fills answer; anything with the
// magic bytes that is not exactly a valid datagram of the known format is malformed.
CDiscoveryKind parsediscovery(const uint8_t* data, size_t size, uint32_t* token,
                              CDiscoveryAnswer* answer);
// The bytes of a request, and of an answer: its texts are cut to their sizes and any
// character that is not printable becomes '?', so the parser always reads them back.
void encoderequest(uint32_t token, std::vector<uint8_t>& out);
void encodeanswer(const CDiscoveryAnswer& answer, std::vector<uint8_t>& out);

// Copies text into out (outsize bytes, its NUL included) keeping printable ASCII only:
// what a name or a level may carry in an answer.
void printablecopy(const char* text, char* out, size_t outsize);

#define DISCOVERY_ANSWERSPERSECOND 32 // answers a host sends in one second at most
#define DISCOVERY_PERADDRESS 4        // of those, to one address at most
#define DISCOVERY_ADDRESSES 16        // addresses answered in one second at most

// The host's bound on its answers: a flood of requests costs a table look-up each, and
// the answers stay within these numbers per second whatever comes.
class CDiscoveryLimiter {
  public:
    // Whether a request from address (IPv4, any byte order) at nowms (milliseconds of
    // any clock that wraps at 2^32) may be answered; counts the answer when it may.
    bool allow(uint32_t address, uint32_t nowms);

  private:
    uint32_t windowstart = 0; // when the second being counted began
    bool started = false;     // a second is being counted
    int answered = 0;         // answers in this second
    int used = 0;             // addresses of this second in the table
    uint32_t addresses[DISCOVERY_ADDRESSES] = {};
    int counts[DISCOVERY_ADDRESSES] = {}; // answers to each in this second
};
