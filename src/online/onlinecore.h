#pragma once
// The inside of an online session, shared by the files that make it up: the shared core
// (ENet start-up, sending, servicing, the frame step), the host's side and the joiner's.

#include "net/packet.h"
#include "online/onlinestate.h"
#include "online/onlineterms.h"
#include "online/rollback.h"

#include <enet/enet.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Channel 0 carries everything but the controls reliably, channel 1 the controls
// unreliably.
const size_t CHANNELS = 2;
// Why a machine is gone, as a disconnection and a drop carry it: its connection was lost
// (0 is also what ENet says when it gives a connection up itself), it said goodbye (ESC,
// a closed window), or it was heard but its controls could not be used.
const uint32_t GONE_LOST = 0;
const uint32_t GONE_LEFT = 1;
const uint32_t GONE_UNUSABLE = 2;
static_assert(GONE_UNUSABLE < PACKET_DROPWHYS, "a drop carries every reason");
// Checksums of this machine's own kept for comparison, and those of a joiner waiting for
// this machine's: enough for a minute of frames, far more than machines drift apart.
const size_t CHECKSUMS_KEPT = 64;
// Unreliable packets kept for reuse: a frame's inputs to every machine and those passed on.
const size_t SEND_POOL = 32;

// Milliseconds between two of ENet's clock readings, either may be the later.
inline uint32_t between(uint32_t a, uint32_t b) {
    return a - b < 86400000u ? a - b : b - a;
}

// One connection on the host.
struct CLink {
    ENetPeer* peer = nullptr;
    bool welcomed = false;             // said hello with the right version
    int index = 0;                     // its peer index: in the match, or offered at start
    bool ready = false;                // took the terms of the current round
    uint32_t lastsequence = 0;         // of its input packets
    std::map<uint32_t, uint64_t> sums; // its checkpoint checksums not compared yet
};

class COnlineSession;
class COnlineCore;

// The name every line and the screen give a machine of the session, by its peer index
// (the host is 0). Valid until the next call for the same peer.
const char* machinename(const COnlineCore& core, int peer);

class COnlineCore {
  public:
    COnlineSession* self;
    ENetHost* enethost = nullptr;
    bool ishost = false;
    COnlineState state = ONLINE_IDLE;
    int me = 0;
    int machines = 1;
    char line[ONLINE_LINESIZE] = "";
    char version[PACKET_VERSIONSIZE + 1] = "";
    CPacketCounts counts;

    // The host's connections, and its start in progress: the round of terms offered
    // (0 for none) and the terms themselves.
    std::vector<CLink> links;
    std::map<ENetPeer*, uint32_t> connectedat; // enet_time_get() of each connection's start
    std::map<ENetPeer*, uint32_t> heardat;     // and of the last packet from it
    int round = 0;
    COnlineTerms offered;
    // The joiner's connection to the host.
    ENetPeer* hostpeer = nullptr;
    uint32_t joinedat = 0;         // enet_time_get() when join was called
    bool answered = false;         // the joiner took the terms and waits for go
    std::vector<CPacket> beforego; // inputs that came before the go, taken after it

    // The running match.
    COnlineTerms terms;
    std::unique_ptr<CRollback> rollback;
    uint32_t sentsequence = 0;
    uint32_t heard[ROLLBACK_PEERS] = {}; // joiner: the last sequence from each sender
    int64_t desync = -1;
    std::map<uint32_t, uint64_t> mysums; // host: its own checkpoint checksums
    // Host: the latest controls each machine sent anyone, since all went through here,
    // frame f at f % ROLLBACK_KEPT: a drop hands on the last of them.
    CFrameControls log[ROLLBACK_PEERS][ROLLBACK_KEPT] = {};
    int64_t logknown[ROLLBACK_PEERS] = {}; // the last frame of the log without a gap
    uint32_t begunat = 0;                  // enet_time_get() when the match began
    // The last frame of each machine's controls this machine's match held without a gap,
    // and enet_time_get() when that last grew.
    int64_t progressknown[ROLLBACK_PEERS] = {};
    uint32_t progressat[ROLLBACK_PEERS] = {};
    // The machine the match waits for (-1: none) and for how long, milliseconds: see
    // COnlineSession::waitingfor. Found at every service of the running match, while
    // the match stands still: the last step could not advance it.
    int waitpeer = -1;
    uint32_t waitms = 0;
    bool standing = false;
    uint32_t services = 0;        // calls of service, counted
    uint32_t droplineservice = 0; // the call the line of a drop was last written in

    // The bytes of the packet being sent, and unreliable packets kept for sending again
    // once ENet has let go of them: the frames' inputs are sent without allocating.
    std::vector<uint8_t> outbytes;
    ENetPacket* pool[SEND_POOL] = {};

    explicit COnlineCore(COnlineSession* s) : self(s) {}
    ~COnlineCore() {
        if (enethost) {
            for (size_t i = 0; i < enethost->peerCount; i++) {
                ENetPeer* p = &enethost->peers[i];
                if (p->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(p, GONE_LEFT);
            }
            enet_host_destroy(enethost);
        }
        // The host let go of its share; this is the pool's.
        for (ENetPacket* packet : pool)
            if (packet && --packet->referenceCount == 0) enet_packet_destroy(packet);
    }

    bool startandresolve(const char* address, uint16_t port, ENetAddress* a);
    void send(ENetPeer* to, const CPacket& p, bool reliable);
    // Sends bytes as they are: reliably on channel 0, or unreliably on channel 1 in a
    // packet of the pool when one is free.
    void sendbytes(ENetPeer* to, const uint8_t* data, size_t size, bool reliable);
    void end(const char* text);
    CLink* linkof(ENetPeer* peer);
    ENetPeer* peerof(int index); // host: the connection of a peer of the match
    int welcomedcount() const;
    void roster();

    void onconnect(ENetPeer* peer);
    void ondisconnect(ENetPeer* peer, uint32_t why);
    void onpacket(ENetPeer* from, const uint8_t* data, size_t size);
    void hostpacket(CLink& link, const CPacket& p, const uint8_t* data, size_t size);
    void joinerpacket(const CPacket& p);
    void onhello(CLink& link, const CPacket& p);
    void offer();
    void checkready();
    void begin(const COnlineTerms& t);
    void hostinput(CLink& link, const CPacket& p, const uint8_t* data, size_t size);
    void takeinput(const CInputMessage& m);
    void dropmachine(int index, uint32_t why);
    void dropunusable(uint32_t now);
    // The line of a machine dropped at frame for the reason why, on every machine.
    void droppedline(int index, uint32_t why, uint32_t frame);
    void trackprogress(uint32_t now);
    void findwait(uint32_t now);
    void confirmed(uint32_t f, uint64_t sum);
    void compare(uint32_t f);
    void outofstep(uint32_t f);
};
