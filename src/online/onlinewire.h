#pragma once
// Online play's records as the packets carry them: the terms in a start's bytes, the
// rollback's messages in input packets. Nothing here allocates per frame.
//
//   terms  u8 peers, u8 input delay, u8 dropped players become computer (1) or leave (0),
//          u16 control bits of each of 4 peers; the match's settings (matchsettings.h):
//          game version (16 bytes), u8 players, u8 computer players, u8 mode, u8
//          steering, i32 limit, i32 winner countdown, u32 seed, u64 level hash, u64
//          tile-type hash, u8 length and the level's path

#include "net/packet.h"
#include "online/onlineterms.h"
#include "online/rollback.h"

#include <cstdint>

// Bytes of the terms before the level path.
#define TERMS_FIXEDSIZE (3 + 2 * ROLLBACK_PEERS + SETTINGS_FIXEDSIZE)
static_assert(TERMS_FIXEDSIZE + DEMO_LEVELNAMESIZE - 1 == PACKET_TERMSMAX,
              "a start holds the terms with the longest level path, and no more");
static_assert(PACKET_VERSIONSIZE == DEMO_VERSIONSIZE, "a hello's version is the settings' one");

// Writes the terms into a start packet (its round and peer index are the caller's).
void encodeterms(const COnlineTerms& terms, CPacket* start);
// Reads the terms of a start packet into out, when they are whole, end with the packet
// and are valid for its peer index (validterms); out is left alone otherwise. Out may
// be null to check them only.
bool decodeterms(const CPacket& start, COnlineTerms* out);

// Reads one packet as parsepacket does, and refuses a start whose terms do not hold as
// malformed too.
CParseResult parseonlinepacket(const uint8_t* data, size_t size, CPacket* out);

// The input packet of message m to peer to, numbered sequence.
void encodeinput(const CInputMessage& m, int to, uint32_t sequence, CPacketInput* out);
// The rollback's message an input packet carries (the parser has checked its fields).
void decodeinput(const CPacketInput& in, CInputMessage* out);
