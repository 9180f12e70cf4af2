#pragma once
// One machine's end of an online match over ENet: the host listens, a joiner connects
// and says hello with its game version and the hash of its level's bytes; the host
// answers with a welcome (its peer index, every peer's slots, the input delay and the
// seed) or a refusal, and both sides keep a line saying why. After that the peers send
// each other their controls on the unreliable channel. Two machines for now: the host
// and one joiner.

#include "net/packet.h"

#include <cstdint>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetAddress ENetAddress;

#define NET_DEFAULTPORT 24680
#define NET_LINESIZE 160 // bytes of a refusal line

// What the host decides for the match and checks of every joiner.
struct CMatchTerms {
    char version[PACKET_VERSIONSIZE + 1];
    uint64_t levelhash;
    int32_t delay;
    uint32_t seed;
    CFrameControls owned[ROLLBACK_PEERS]; // slots of the host (0) and the joiner (1)
};

enum CNetState { NET_IDLE, NET_CONNECTING, NET_WAITING, NET_READY, NET_REFUSED, NET_CLOSED };

class CNetSession {
  public:
    CNetSession() = default;
    ~CNetSession();
    CNetSession(const CNetSession&) = delete;
    CNetSession& operator=(const CNetSession&) = delete;

    // Listens on address:port for one joiner; false with the reason in line.
    bool host(const char* address, uint16_t port, const CMatchTerms& terms);
    // Connects to a host, offering this version and level hash.
    bool join(const char* address, uint16_t port, const char* version, uint64_t levelhash);
    // Handles what has arrived, waiting up to timeoutms for the first event.
    void service(uint32_t timeoutms);

    CNetState state() const { return netstate; }
    // The port the host listens on, which the system picks when host was given 0.
    uint16_t port() const;
    // The terms of the match: set by host, or by the host's welcome on a joiner.
    const CMatchTerms& matchterms() const { return terms; }
    int32_t peerindex() const { return me; }
    // Sends controls to the other machine; nothing before the match is agreed.
    void sendinput(const CInputMessage& m);
    // Controls received since the last call, in arrival order.
    std::vector<CInputMessage> takeinputs();

    const char* line() const { return why; } // the last refusal or failure, or ""
    CPacketCounts counts;

  private:
    // Starts ENet once and resolves address; false with why set when either fails.
    bool startandresolve(const char* address, uint16_t port, ENetAddress* a);
    void send(ENetPeer* to, const CPacket& p, bool reliable);
    void onpacket(ENetPeer* from, const uint8_t* data, size_t size);
    void onhello(ENetPeer* from, const CPacket& p);

    ENetHost* enethost = nullptr;
    ENetPeer* other = nullptr; // the joiner on the host, the host on a joiner
    bool ishost = false;
    CNetState netstate = NET_IDLE;
    CMatchTerms terms = {};
    int32_t me = 0;
    uint32_t sentsequence = 0;
    uint32_t heardsequence = 0; // the highest input sequence number from the other
    std::vector<CInputMessage> inbox;
    char why[NET_LINESIZE] = "";
};
