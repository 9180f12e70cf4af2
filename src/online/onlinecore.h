#pragma once
// The inside of an online session, shared by the files that make it up: the shared core
// (ENet start-up, sending, servicing, the frame step), the host's side and the joiner's.

#include "core/playername.h"
#include "net/packet.h"
#include "online/onlinediscovery.h"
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
// Milliseconds between two rosters the host sends with nothing changed: how fresh the
// round trips shown are.
const uint32_t ROSTER_MS = 1000;
static_assert(PACKET_MACHINES == ROLLBACK_PEERS, "a roster lists every peer");
static_assert(PACKET_NAMESIZE == PLAYERNAME_SIZE, "a name travels whole");
static_assert(PACKET_WATCHERS == ONLINE_WATCHERS, "a roster lists every watcher");

// Milliseconds between two of ENet's clock readings, either may be the later.
inline uint32_t between(uint32_t a, uint32_t b) {
    return a - b < 86400000u ? a - b : b - a;
}

// One connection on the host.
struct CLink {
    ENetPeer* peer = nullptr;
    bool welcomed = false;                          // said hello with the right version
    bool greeted = false;                           // said hello, and was answered
    char helloname[PACKET_NAMESIZE + 1] = {};       // its first hello's name, as it came
    char helloversion[PACKET_VERSIONSIZE + 1] = {}; // and game version
    char name[PLAYERNAME_SIZE + 1] = "";            // its player's name as said at hello, filtered
    int index = 0;                     // its peer index: in the match, or offered at start
    bool ready = false;                // took the terms of the current round
    uint32_t lastsequence = 0;         // of its input packets
    std::map<uint32_t, uint64_t> sums; // its checkpoint checksums not compared yet
    // A watcher: a machine that came when every slot was taken or the match had begun.
    // It is sent the confirmed frames and never waited for (online/onlinewatch.cpp).
    bool watching = false;
    bool watchstarted = false; // it has the terms of the match
    int64_t watchsent = -1;    // the last confirmed frame sent to it
    int64_t watchheld = -1;    // the last it says it holds
    uint32_t watchgrewat = 0;  // enet_time_get() when that last grew, or it started
    uint32_t watchsentat = 0;  // and when frames were last sent to it
};

class COnlineSession;

class COnlineCore {
  public:
    COnlineSession* self;
    ENetHost* enethost = nullptr;
    bool ishost = false;
    COnlineState state = ONLINE_IDLE;
    int me = 0;
    int machines = 1;
    char line[ONLINE_LINESIZE] = "";
    int64_t lineframe = -1; // the frame line is about, for the log; -1 for none
    char version[PACKET_VERSIONSIZE + 1] = "";
    CPacketCounts counts;
    std::unique_ptr<CDiscoveryResponder> responder; // host: answers machines looking for games
    char myname[PLAYERNAME_SIZE + 1] = "player";
    // The roster: the host's, rebuilt by roster(), or the one the host last sent; and the
    // host's choice for it, and enet_time_get() when it last sent one.
    CRoster lobby;
    CRoster choice;
    uint32_t rosterat = 0;
    // Host: the names of the peers of the match, kept after a machine's link is gone.
    char names[ROLLBACK_PEERS][PLAYERNAME_SIZE + 1] = {};

    // The host's connections, and its start in progress: the round of terms offered
    // (0 for none) and the terms themselves.
    std::vector<CLink> links;
    std::map<ENetPeer*, uint32_t> connectedat; // enet_time_get() of each connection's start
    std::map<ENetPeer*, uint32_t> heardat;     // and of the last packet from it
    std::map<ENetPeer*, uint32_t> handshakeat; // host: when each unfinished one was seen
    int round = 0;
    COnlineTerms offered;
    // The joiner's connection to the host.
    ENetPeer* hostpeer = nullptr;
    uint32_t joinedat = 0;         // enet_time_get() when join was called
    uint32_t helloat = 0;          // and when this machine last said hello to the host
    bool answered = false;         // the joiner took the terms and waits for go
    std::vector<CPacket> beforego; // inputs that came before the go, taken after it

    // This machine watches: the confirmed frames the host sent, from frame 0, and the
    // frame each peer was dropped at (-1 for none). The host: the drop frames, for the
    // watchers that come later. Both set at the match's begin.
    bool watching = false;
    std::vector<CFrameControls> watched;
    int64_t watchdrop[ROLLBACK_PEERS] = {};
    int64_t droppedat[ROLLBACK_PEERS] = {};
    int32_t droppedwhy[ROLLBACK_PEERS] = {}; // and why (GONE_*), told to watchers that come later
    const char* watchreason = "";            // why this machine watches, for its log and screen

    // The running match.
    COnlineTerms terms;
    std::unique_ptr<CRollback> rollback;
    uint32_t sentsequence = 0;
    uint32_t heard[ROLLBACK_PEERS] = {}; // joiner: the last sequence from each sender
    int64_t desync = -1;
    bool resultsopen = false;            // the host's results screen is open (told the joiners)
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

    explicit COnlineCore(COnlineSession* s) : self(s) { choice.players = 2; }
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
    // Host: renumbers the joiners in joining order while no match is offered, rebuilds
    // the roster and sends it to every joiner.
    void roster();
    void buildroster();
    void rosterto(CLink& watcher);     // host: the roster as it stands, to a watcher
    void takeroster(const CPacket& p); // joiner
    // Host: a name the machine of link, just taken, is listed by: its own, or with " 2",
    // " 3"... after it when another machine of the session already has that name.
    void distinctname(CLink& link);
    const char* nameof(int index) const; // a peer's name in the roster, or "machine N"

    void onconnect(ENetPeer* peer);
    void ondisconnect(ENetPeer* peer, uint32_t why);
    void timehandshakes(uint32_t now); // host: unfinished connections given up in time
    void sayhello();                   // joiner: to the host, its version and name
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

    // Watchers, the host's side: one that would be refused for why (full or begun) is
    // taken as a watcher instead while there is room; true when it was.
    bool welcomewatcher(CLink& link, int why);
    void startwatcher(CLink& link); // sends the terms of the match and its drops so far
    void feedwatchers(uint32_t now);
    void watcherpacket(CLink& link, const CPacket& p);
    // This machine watching: true when the packet was a watcher's to take.
    bool watchpacket(const CPacket& p);
    int watchstep(); // the confirmed frames due this displayed frame; returns how many
};
