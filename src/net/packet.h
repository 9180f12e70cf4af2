#pragma once
// The packets of an online match, as bytes. Every packet starts with "BF" and its kind;
// the rest is fixed per kind, little-endian, so a packet of the wrong size is refused.
//
//   hello    (joiner to host)  game version, 16 bytes NUL-padded; u64 hash of the level
//   welcome  (host to joiner)  u8 peer index, u8 peers, u8 input delay, u8 0,
//                              u16 control bits of each of 4 peers, u32 seed, u64 level hash
//   refuse   (host to joiner)  u8 reason
//   input    (any peer)        u32 sequence number, u8 sender, u8 count, u32 frame,
//                              i32 advantage, i32 ack, u32 first frame, u16 controls * count

#include "match/rollback.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#define PACKET_MAX 128        // bytes; every valid packet is shorter
#define PACKET_VERSIONSIZE 16 // bytes of the game-version field

enum CPacketKind { PACKET_HELLO = 1, PACKET_WELCOME, PACKET_REFUSE, PACKET_INPUT };
enum CRefusal { REFUSE_VERSION = 1, REFUSE_LEVEL, REFUSE_FULL };

struct CPacket {
    int kind = 0;
    // hello
    char version[PACKET_VERSIONSIZE + 1] = {};
    uint64_t levelhash = 0; // hello and welcome
    // welcome
    int32_t peerindex = 0;
    int32_t peers = 0;
    int32_t delay = 0;
    CFrameControls owned[ROLLBACK_PEERS] = {};
    uint32_t seed = 0;
    // refuse
    int32_t reason = 0;
    // input
    uint32_t sequence = 0;
    CInputMessage input = {};
};

// Why a packet was refused; PARSE_OK for none.
enum CParseResult { PARSE_OK = 0, PARSE_OVERSIZED, PARSE_MALFORMED };

// Reads one packet; anything but a whole, well-formed packet of a known kind with every
// field in range is refused.
CParseResult parsepacket(const uint8_t* data, size_t size, CPacket* out);
// The bytes of a packet; parsepacket reads them back as the same packet.
std::vector<uint8_t> encodepacket(const CPacket& packet);

// What a peer dropped, by cause.
struct CPacketCounts {
    uint32_t malformed = 0;
    uint32_t oversized = 0;
    uint32_t replayed = 0; // a sequence number not above the last one from that peer
    uint32_t unknown = 0;  // from a connection that is not a peer of the match, or
                           // controls sent in another peer's name
};

// Whether an input packet from the connection of peer sender is taken: it must carry
// that peer's own controls, and a sequence number above *lastsequence (which it then
// becomes). A refusal is counted.
bool admitinput(const CPacket& p, int32_t sender, uint32_t* lastsequence, CPacketCounts* counts);
