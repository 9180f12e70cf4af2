#pragma once
// The packets of an online match, as bytes. Every packet starts with "BF" and its kind;
// the rest is fixed per kind, little-endian, so a packet of the wrong size is refused.
// Joiners talk to the host alone; the host passes inputs on to their destination.
//
//   hello    (joiner to host)  game version, 16 bytes NUL-padded; the player's name,
//                              12 bytes NUL-padded (left out by games from before
//                              names, which the host then refuses by their version)
//   welcome  (host to joiner)  u8 peer index, u8 machines joined
//   refuse   (host to joiner)  u8 reason
//   roster   (host to joiner)  u8 the receiver's peer index (255: a watcher), u8 machines
//                              joined; for each of 4 peers: name (12 bytes NUL-padded),
//                              u8 its slots (bit n: slot n+1), u16 round trip to the
//                              host in ms (0xffff: gone or not known); the host's
//                              choice: u8 players, u8 computer players, u8 mode, i32
//                              limit, u8 length and the level's file name (at most 64
//                              bytes); then the watchers: u8 the receiver's own line
//                              among them (255: it plays), u8 count (at most 4), and
//                              for each its name (12 bytes) and u16 round trip
//   start    (host to joiner)  u8 round, u8 peer index, the match's terms as bytes
//                              (written and checked where online play keeps them)
//   ready    (joiner to host)  u8 round
//   decline  (joiner to host)  u8 round, u8 length and the reason
//   go       (host to joiner)  nothing more
//   input    (any, via host)   u32 sequence number, u8 sender, u8 destination, u8 count,
//                              u32 frame, i32 advantage, i32 ack, u32 first frame,
//                              u16 controls * count
//   check    (joiner to host)  u32 confirmed frame, u64 its checksum
//   desync   (host to joiner)  u32 the frame found out of step
//   drop     (host to joiner)  u8 the peer dropped, u32 its drop frame F, u8 count,
//                              u8 why (below PACKET_DROPWHYS), u16 controls * count:
//                              its controls of frames F-count..F-1
//   watch    (host to watcher) u8 why it watches (the refusal it would have had: the
//                              match is full or has begun)
//   watchstart (host to watcher) as a start, with round 1 and peer index 0: the terms
//                              of the match watched
//   frames   (host to watcher) u32 first frame, u8 count (1..PACKET_FRAMESSEND),
//                              u16 confirmed controls * count
//   watched  (watcher to host) u32 the confirmed frames it holds, from frame 0
//   results  (host to joiner)  nothing more: the host opened the results of the match
//   again    (host to joiner)  nothing more: the host plays again; its start follows

#include <cstddef>
#include <cstdint>
#include <vector>

#define PACKET_MAX 200        // bytes; no valid packet but a start is longer
#define PACKET_VERSIONSIZE 16 // bytes of a game-version field
#define PACKET_WHYSIZE 100    // bytes of a decline's reason at most
#define PACKET_TERMSMAX 315   // bytes of a start's terms at most
#define PACKET_PEERS 4        // machines in one match at most, the host being peer 0
#define PACKET_INPUTS 64      // controls in one input packet at most
// Controls in one drop at most: all that another machine may lack of the dropped one's.
#define PACKET_DROPSEND 70
// Reasons a drop may give: its connection was lost, it left, its controls were unusable.
#define PACKET_DROPWHYS 3
// The bits a controls field may have set: the low twelve.
#define PACKET_CONTROLMASK 0x0fff
#define PACKET_FRAMESSEND 64 // confirmed frames in one frames packet (to a watcher) at most
static_assert(PACKET_FRAMESSEND <= PACKET_DROPSEND, "a frames packet's controls fit");
#define PACKET_NAMESIZE 12   // bytes of a player's name field
#define PACKET_MACHINES 4    // machines a roster lists at most
#define PACKET_LEVELSHOWN 64 // bytes of the level's file name a roster carries at most
#define PACKET_NOPING 0xffff // a roster's round trip of a machine gone or not measured yet
#define PACKET_TOWATCHER 255 // a roster's receiver index when it goes to a watcher, no peer
#define PACKET_WATCHERS 4    // watchers a roster lists at most
#define PACKET_NOWATCHER 255 // a roster's watcher line of its receiver when that one plays
static_assert(PACKET_MACHINES == PACKET_PEERS, "a roster lists every peer");

enum CPacketKind {
    PACKET_HELLO = 1,
    PACKET_WELCOME,
    PACKET_REFUSE,
    PACKET_INPUT,
    PACKET_ROSTER,
    PACKET_START,
    PACKET_READY,
    PACKET_DECLINE,
    PACKET_GO,
    PACKET_CHECK,
    PACKET_DESYNC,
    PACKET_DROP,
    PACKET_WATCH,
    PACKET_WATCHSTART,
    PACKET_FRAMES,
    PACKET_WATCHED,
    PACKET_RESULTS,
    PACKET_AGAIN,
};
enum CRefusal { REFUSE_VERSION = 1, REFUSE_FULL, REFUSE_BEGUN };

// Who is in the session and what the host has chosen, as the host tells every joiner.
// Names arrive as sent, NUL-terminated: the session filters them.
struct CRoster {
    int32_t machines = 0; // peers listed, the host being peer 0
    char names[PACKET_MACHINES][PACKET_NAMESIZE + 1] = {};
    uint8_t slots[PACKET_MACHINES] = {};    // bit n: the peer plays slot n + 1
    uint16_t pings[PACKET_MACHINES] = {};   // round trip to the host, ms; the host's own 0
    int32_t players = 0;                    // the host's choice: player slots,
    int32_t computers = 0;                  // computer slots,
    int32_t mode = 0;                       // the game mode's index,
    int32_t limit = 0;                      // the mode's limit (0 for none)
    char level[PACKET_LEVELSHOWN + 1] = {}; // and the level's file name
    // The machines that watch, in the order they came, with their round trips to the
    // host; and the receiver's own line among them (PACKET_NOWATCHER when it plays).
    int32_t watchers = 0;
    char watchernames[PACKET_WATCHERS][PACKET_NAMESIZE + 1] = {};
    uint16_t watcherpings[PACKET_WATCHERS] = {};
    int32_t mywatcher = PACKET_NOWATCHER;
};

// The largest start packet: its fixed part and the longest terms.
size_t packetstartmax();

// One machine's controls for a run of frames, and what it knows of the destination.
struct CPacketInput {
    uint32_t sequence = 0; // rises with every input packet the sender sends
    int32_t from = 0;      // the sender's peer index
    int32_t to = 0;        // the destination's peer index
    uint32_t frame = 0;    // the sender's next frame to simulate
    int32_t advantage = 0; // how many frames the sender is ahead of the destination
    int32_t ack = 0;       // the destination's controls the sender holds without a gap
    uint32_t first = 0;    // the frame of controls[0]
    int32_t count = 0;     // 0..PACKET_INPUTS
    uint16_t controls[PACKET_INPUTS] = {};
};

struct CPacket {
    int kind = 0;
    // hello
    char version[PACKET_VERSIONSIZE + 1] = {};
    char name[PACKET_NAMESIZE + 1] = {};
    bool named = true; // false: the hello of a game from before names, without the field
    // welcome, start and roster
    int32_t peerindex = 0;
    // welcome and roster
    int32_t machines = 0;
    // roster (machines says its count too)
    CRoster roster;
    // refuse (a CRefusal) and drop (why, below PACKET_DROPWHYS)
    int32_t reason = 0;
    // start, ready and decline
    int32_t round = 0;
    // start and watchstart: the terms as they travel, read and checked by online play
    uint8_t terms[PACKET_TERMSMAX] = {};
    int32_t termsize = 0;
    // decline
    char why[PACKET_WHYSIZE + 1] = {};
    // input
    CPacketInput input;
    // check, desync, drop, frames (the first) and watched (the frames held)
    uint32_t frame = 0;
    uint64_t checksum = 0; // check
    // drop, and frames (count and controls)
    int32_t dropped = 0;
    int32_t count = 0;
    uint16_t controls[PACKET_DROPSEND] = {};
};

// Why a packet was refused; PARSE_OK for none.
enum CParseResult { PARSE_OK = 0, PARSE_OVERSIZED, PARSE_MALFORMED };

// Reads one packet; anything but a whole, well-formed packet of a known kind with every
// field in range is refused. A start's terms are only checked for their length.
CParseResult parsepacket(const uint8_t* data, size_t size, CPacket* out);
// The bytes of a packet; parsepacket reads them back as the same packet.
std::vector<uint8_t> encodepacket(const CPacket& packet);
// The same into out, which keeps its room: once it has held the largest packet of a
// kind, writing another allocates nothing.
void encodepacket(const CPacket& packet, std::vector<uint8_t>& out);

// What a machine dropped, by cause.
struct CPacketCounts {
    uint32_t malformed = 0;
    uint32_t oversized = 0;
    uint32_t replayed = 0;   // a sequence number not above the last one from that peer
    uint32_t unknown = 0;    // from a connection that is not a peer of the match, a kind
                             // that has no place there, or controls in another's name
    uint32_t outofrange = 0; // well-formed controls the match cannot take: frames out of
                             // range, or ones that contradict controls already known
};

// Sequence numbers an input packet may skip: those of packets lost on the way, far more
// than a machine sends to all the others before it would be dropped for its silence.
#define PACKET_SEQUENCEJUMP 4096

// Whether an input packet said to come from peer sender is taken: it must carry that
// peer's own controls, and a sequence number above *lastsequence (which it then
// becomes) by at most PACKET_SEQUENCEJUMP. A refusal is counted.
bool admitinput(const CPacket& p, int32_t sender, uint32_t* lastsequence, CPacketCounts* counts);
