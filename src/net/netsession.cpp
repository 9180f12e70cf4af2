/*
 * Runs one end of a two-machine match over ENet, from handshake to the exchange of controls. After
 * host or join, the caller must keep calling service, which alone receives events and passes
 * packets to onpacket. A joiner moves from NET_CONNECTING to NET_WAITING when connected and its
 * hello is sent, and to NET_READY on a welcome; the host goes from NET_WAITING to NET_READY in
 * onhello. netstate and other decide which packets count. Once ready, sendinput queues controls
 * and takeinputs empties the inbox.
 */
#include "net/netsession.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstring>

// ENet's start-up, once per process, undone at exit.
static bool netstarted() {
    // -1 means not tried yet; a failure is kept as 0 and not retried.
    static int started = -1;
    if (started < 0) {
        started = enet_initialize() == 0 ? 1 : 0;
        if (started) atexit(enet_deinitialize);
    }
    return started == 1;
}

// Channel 0 carries the handshake reliably, channel 1 the controls unreliably.
static const size_t NET_CHANNELS = 2;

CNetSession::~CNetSession() {
    if (enethost) enet_host_destroy(enethost);
}

bool CNetSession::startandresolve(const char* address, uint16_t port, ENetAddress* a) {
    if (!netstarted()) {
        snprintf(why, sizeof why, "the network could not be started");
        return false;
    }
    if (enet_address_set_host(a, address) != 0) {
        snprintf(why, sizeof why, "no such address: %s", address);
        return false;
    }
    a->port = port;
    return true;
}

bool CNetSession::host(const char* address, uint16_t port, const CMatchTerms& t) {
    ENetAddress a;
    if (!startandresolve(address, port, &a)) return false;
    // Room for a second connection, so a third machine can be told the match is full.
    enethost = enet_host_create(&a, 2, NET_CHANNELS, 0, 0);
    if (!enethost) {
        snprintf(why, sizeof why, "cannot listen on %s port %u", address,
                 static_cast<unsigned>(port));
        return false;
    }
    ishost = true;
    terms = t;
    // onhello reads this with strcmp and %s, so it must end somewhere.
    terms.version[PACKET_VERSIONSIZE] = '\0';
    me = 0;
    netstate = NET_WAITING;
    return true;
}

bool CNetSession::join(const char* address, uint16_t port, const char* version,
                       uint64_t levelhash) {
    ENetAddress a;
    if (!startandresolve(address, port, &a)) return false;
    enethost = enet_host_create(nullptr, 1, NET_CHANNELS, 0, 0);
    if (!enethost) {
        snprintf(why, sizeof why, "the network could not be started");
        return false;
    }
    // Only starts the attempt: service learns whether it succeeded, and a failure arrives as a
    // disconnect event.
    other = enet_host_connect(enethost, &a, NET_CHANNELS, 0);
    if (!other) {
        snprintf(why, sizeof why, "cannot connect to %s port %u", address,
                 static_cast<unsigned>(port));
        return false;
    }
    // Until the welcome, terms holds just this joiner's own offer, which service sends as the
    // hello.
    snprintf(terms.version, sizeof terms.version, "%s", version);
    terms.levelhash = levelhash;
    netstate = NET_CONNECTING;
    return true;
}

uint16_t CNetSession::port() const {
    ENetAddress a;
    if (!enethost || enet_socket_get_address(enethost->socket, &a) != 0) return 0;
    return a.port;
}

void CNetSession::send(ENetPeer* to, const CPacket& p, bool reliable) {
    if (!to) return;
    const std::vector<uint8_t> bytes = encodepacket(p);
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns a packet once it is queued, so it is destroyed here only when queuing failed.
    if (packet && enet_peer_send(to, reliable ? 0 : 1, packet) < 0) enet_packet_destroy(packet);
}

void CNetSession::onhello(ENetPeer* from, const CPacket& p) {
    CPacket answer;
    answer.kind = PACKET_REFUSE;
    // The first mismatch names the reason. A refusal leaves other and netstate alone, so a waiting
    // host goes on waiting for the next joiner.
    if (strcmp(p.version, terms.version) != 0) {
        answer.reason = REFUSE_VERSION;
        snprintf(why, sizeof why, "refused a joiner: its game version %s is not %s", p.version,
                 terms.version);
    } else if (p.levelhash != terms.levelhash) {
        answer.reason = REFUSE_LEVEL;
        snprintf(why, sizeof why, "refused a joiner: its level differs from this one");
    } else if (other && other != from) {
        answer.reason = REFUSE_FULL;
        snprintf(why, sizeof why, "refused a joiner: the match is full");
    } else {
        other = from;
        answer.kind = PACKET_WELCOME;
        answer.peerindex = 1;
        answer.peers = 2;
        answer.delay = terms.delay;
        for (int i = 0; i < ROLLBACK_PEERS; i++)
            answer.owned[i] = terms.owned[i];
        answer.seed = terms.seed;
        answer.levelhash = terms.levelhash;
        send(from, answer, true);
        netstate = NET_READY;
        return;
    }
    send(from, answer, true);
    // Disconnecting later lets the queued refusal go out first; an immediate disconnect could drop
    // it.
    enet_peer_disconnect_later(from, 0);
}

void CNetSession::onpacket(ENetPeer* from, const uint8_t* data, size_t size) {
    CPacket p;
    const CParseResult result = parsepacket(data, size, &p);
    if (result == PARSE_OVERSIZED) {
        counts.oversized++;
        return;
    }
    if (result != PARSE_OK) {
        counts.malformed++;
        return;
    }
    // A second hello from the accepted joiner matches neither branch and ends up in
    // counts.unknown.
    if (ishost && p.kind == PACKET_HELLO && (!other || other == from) && netstate == NET_WAITING) {
        onhello(from, p);
        return;
    }
    if (ishost && p.kind == PACKET_HELLO && other && other != from) {
        onhello(from, p); // refused as full
        return;
    }
    if (!ishost && from == other && netstate == NET_WAITING) {
        // A welcome for another level hash is not taken: it counts as unknown and the state stays
        // NET_WAITING.
        if (p.kind == PACKET_WELCOME && p.levelhash == terms.levelhash) {
            terms.delay = p.delay;
            terms.seed = p.seed;
            for (int i = 0; i < ROLLBACK_PEERS; i++)
                terms.owned[i] = p.owned[i];
            me = p.peerindex;
            netstate = NET_READY;
            return;
        }
        if (p.kind == PACKET_REFUSE) {
            // Indexed by reason, so the lines must follow the REFUSE_ values; those without %s
            // ignore the extra argument.
            static const char* const REASONS[] = {"", "its game version is not %s",
                                                  "its level differs from this one",
                                                  "its match is full"};
            char reason[NET_LINESIZE / 2];
            snprintf(reason, sizeof reason, REASONS[p.reason], terms.version);
            snprintf(why, sizeof why, "the host refused: %s", reason);
            netstate = NET_REFUSED;
            return;
        }
    }
    // Controls travel on their own channel and may overtake the welcome; those reaching a joiner
    // before NET_READY are dropped and counted unknown.
    if (p.kind == PACKET_INPUT && netstate == NET_READY && from == other) {
        // Only the other machine's own controls, each packet once.
        if (admitinput(p, ishost ? 1 : 0, &heardsequence, &counts)) inbox.push_back(p.input);
        return;
    }
    counts.unknown++; // a packet that has no place here
}

void CNetSession::service(uint32_t timeoutms) {
    if (!enethost) return;
    ENetEvent e;
    // A bounded number of events per call, so a flood cannot hold the frame.
    for (int n = 0; n < 256; n++) {
        // Only the first call may wait; the rest drain what is already there.
        const int got = enet_host_service(enethost, &e, n == 0 ? timeoutms : 0);
        if (got <= 0) break;
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (!ishost && e.peer == other) {
                CPacket hello;
                hello.kind = PACKET_HELLO;
                memcpy(hello.version, terms.version, sizeof hello.version);
                hello.levelhash = terms.levelhash;
                send(other, hello, true);
                netstate = NET_WAITING;
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // onpacket must not keep data: the packet is freed right after it returns.
            onpacket(e.peer, e.packet->data, e.packet->dataLength);
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // A refused connection was never other, so its end does not touch the host's match. A
            // joiner keeps NET_REFUSED when the host then hangs up, so the refusal is not
            // overwritten.
            if (e.peer == other) {
                other = nullptr;
                if (netstate == NET_READY || !ishost) {
                    if (netstate != NET_REFUSED) netstate = NET_CLOSED;
                }
            }
            break;
        default:
            break;
        }
    }
    // Sends what the loop queued, such as a welcome, now instead of at the next service.
    enet_host_flush(enethost);
}

void CNetSession::sendinput(const CInputMessage& m) {
    if (netstate != NET_READY) return;
    CPacket p;
    p.kind = PACKET_INPUT;
    // The first packet carries 1, above the 0 heardsequence starts from.
    p.sequence = ++sentsequence;
    p.input = m;
    send(other, p, false);
}

std::vector<CInputMessage> CNetSession::takeinputs() {
    std::vector<CInputMessage> out;
    out.swap(inbox);
    return out;
}
