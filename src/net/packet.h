#pragma once
// The packets of an online match, as bytes. Every packet starts with "BF" and its kind;
// the rest is fixed per kind, little-endian, so a packet of the wrong size is refused.
// Joiners talk to the host alone; the host passes inputs on to their destination.
//
//   hello    (joiner to host)  game version, 16 bytes NUL-padded
//   welcome  (host to joiner)  u8 peer index, u8 machines joined
//   refuse   (host to joiner)  u8 reason
//   roster   (host to joiner)  u8 machines joined
//   start    (host to joiner)  u8 round, u8 peer index, u8 peers, u8 input delay,
//                              u8 dropped players become computer (1) or leave (0),
//                              u16 control bits of each of 4 peers; the match's
//                              settings (matchsettings.h): game version (16 bytes),
//                              u8 players, u8 computer players, u8 mode, u8 steering,
//                              i32 limit, i32 winner countdown, u32 seed, u64 level
//                              hash, u64 tile-type hash, u8 length and the level's path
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

#include "online/onlineterms.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#define PACKET_MAX 160        // bytes; every valid packet but a start is shorter
#define PACKET_VERSIONSIZE 16 // bytes of a game-version field
#define PACKET_WHYSIZE 100    // bytes of a decline's reason at most
// A drop carries the controls the others may lack: a peer runs at most a ring past what
// it knows of the others, so nobody lacks more than two rings and the delays of the
// dropped machine's frames.
#define PACKET_DROPSEND (2 * ROLLBACK_RING + 2 * 3)
// Reasons a drop may give: its connection was lost, it left, its controls were unusable.
#define PACKET_DROPWHYS 3
static_assert(PACKET_DROPSEND >= 2 * ROLLBACK_RING + 2 * 3, "a drop covers what may be lacking");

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
};
enum CRefusal { REFUSE_VERSION = 1, REFUSE_FULL, REFUSE_BEGUN };

// The largest start packet: its fixed part and the longest level path.
size_t packetstartmax();

struct CPacket {
    int kind = 0;
    // hello
    char version[PACKET_VERSIONSIZE + 1] = {};
    // welcome and start
    int32_t peerindex = 0;
    // welcome and roster
    int32_t machines = 0;
    // refuse (a CRefusal) and drop (why, below PACKET_DROPWHYS)
    int32_t reason = 0;
    // start, ready and decline
    int32_t round = 0;
    // start (its header's frames stay empty)
    COnlineTerms terms;
    // decline
    char why[PACKET_WHYSIZE + 1] = {};
    // input
    uint32_t sequence = 0;
    int32_t to = 0;
    CInputMessage input = {};
    // check, desync and drop
    uint32_t frame = 0;
    uint64_t checksum = 0; // check
    // drop
    int32_t dropped = 0;
    int32_t count = 0;
    CFrameControls controls[PACKET_DROPSEND] = {};
};

// Why a packet was refused; PARSE_OK for none.
enum CParseResult { PARSE_OK = 0, PARSE_OVERSIZED, PARSE_MALFORMED };

// Reads one packet; anything but a whole, well-formed packet of a known kind with every
// field in range is refused.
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
