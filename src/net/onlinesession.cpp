#include "net/onlinesession.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// ENet's start-up, once per process, undone at exit.
bool netstarted() {
    static int started = -1;
    if (started < 0) {
        started = enet_initialize() == 0 ? 1 : 0;
        if (started) atexit(enet_deinitialize);
    }
    return started == 1;
}

// Channel 0 carries everything but the controls reliably, channel 1 the controls
// unreliably.
const size_t CHANNELS = 2;
// Connections the host takes at once: the joiners, a fifth machine to be told the match
// is full, and a few strangers that never say hello.
const size_t HOST_CONNECTIONS = 2 * ROLLBACK_PEERS;
// What a disconnection carries: a machine leaving, or one let go by the other for its
// silence.
const uint32_t GONE_LEFT = 0;
const uint32_t GONE_SILENT = 1;
// Milliseconds a joiner waits for the host's welcome.
const uint32_t CONNECT_MS = 2 * ONLINE_DROPMS;
// Milliseconds between ENet's pings of a connection with nothing else to acknowledge.
const uint32_t PING_MS = 250;
// Events handled in one service call, so a flood cannot hold the frame.
const int SERVICE_EVENTS = 256;
// Checksums of this machine's own kept for comparison, and those of a joiner waiting for
// this machine's: enough for a minute of frames, far more than machines drift apart.
const size_t CHECKSUMS_KEPT = 64;
// Inputs kept that overtook the go: a few frames of every other machine's.
const size_t EARLY_KEPT = 4 * ROLLBACK_PEERS;

// Milliseconds between two of ENet's clock readings, either may be the later.
uint32_t between(uint32_t a, uint32_t b) {
    return a - b < 86400000u ? a - b : b - a;
}

const char* const REFUSALS_JOINER[] = {"", "its game version is not %s", "its match is full",
                                       "its match has begun"};
const char* const REFUSALS_HOST[] = {"", "its game version %s is not %s", "the match is full",
                                     "the match has begun"};

// One connection on the host.
struct CLink {
    ENetPeer* peer = nullptr;
    bool welcomed = false;             // said hello with the right version
    int index = 0;                     // its peer index: in the match, or offered at start
    bool ready = false;                // took the terms of the current round
    uint32_t lastsequence = 0;         // of its input packets
    std::map<uint32_t, uint64_t> sums; // its checkpoint checksums not compared yet
};

} // namespace

struct COnlineSession::Impl {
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
    // Host: every control each machine sent anyone, since all went through here.
    std::vector<CFrameControls> log[ROLLBACK_PEERS];
    int64_t logknown[ROLLBACK_PEERS] = {}; // the last frame of the log without a gap

    explicit Impl(COnlineSession* s) : self(s) {}
    ~Impl() {
        if (!enethost) return;
        for (size_t i = 0; i < enethost->peerCount; i++) {
            ENetPeer* p = &enethost->peers[i];
            if (p->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(p, GONE_LEFT);
        }
        enet_host_destroy(enethost);
    }

    bool startandresolve(const char* address, uint16_t port, ENetAddress* a);
    void send(ENetPeer* to, const CPacket& p, bool reliable);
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
    void dropmachine(int index);
    void confirmed(uint32_t f, uint64_t sum);
    void compare(uint32_t f);
    void outofstep(uint32_t f);
};

bool COnlineSession::Impl::startandresolve(const char* address, uint16_t port, ENetAddress* a) {
    if (enethost) {
        snprintf(line, sizeof line, "already hosting or joined");
        return false;
    }
    if (!netstarted()) {
        snprintf(line, sizeof line, "the network could not be started");
        return false;
    }
    if (!address || !*address) {
        a->host = ENET_HOST_ANY; // every address of this machine
    } else if (enet_address_set_host(a, address) != 0) {
        snprintf(line, sizeof line, "no such address: %s", address);
        return false;
    }
    a->port = port;
    snprintf(version, sizeof version, "%s", self->version ? self->version : "");
    return true;
}

void COnlineSession::Impl::send(ENetPeer* to, const CPacket& p, bool reliable) {
    if (!to) return;
    const std::vector<uint8_t> bytes = encodepacket(p);
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(to, reliable ? 0 : 1, packet) < 0) enet_packet_destroy(packet);
}

void COnlineSession::Impl::end(const char* text) {
    if (state == ONLINE_ENDED) return;
    state = ONLINE_ENDED;
    snprintf(line, sizeof line, "%s", text);
}

CLink* COnlineSession::Impl::linkof(ENetPeer* peer) {
    for (CLink& l : links)
        if (l.peer == peer) return &l;
    return nullptr;
}

ENetPeer* COnlineSession::Impl::peerof(int index) {
    for (CLink& l : links)
        if (l.welcomed && l.index == index) return l.peer;
    return nullptr;
}

int COnlineSession::Impl::welcomedcount() const {
    int n = 0;
    for (const CLink& l : links)
        n += l.welcomed ? 1 : 0;
    return n;
}

// Tells every joiner how many machines are in the session now.
void COnlineSession::Impl::roster() {
    machines = 1 + welcomedcount();
    CPacket p;
    p.kind = PACKET_ROSTER;
    p.machines = machines;
    for (CLink& l : links)
        if (l.welcomed) send(l.peer, p, true);
}

void COnlineSession::Impl::onconnect(ENetPeer* peer) {
    // ENet gives a new connection the place of one it let go without an event.
    if (ishost && linkof(peer)) ondisconnect(peer, GONE_LEFT);
    connectedat[peer] = enet_time_get();
    // A machine silent this long is gone; pings often enough that a lost one or two
    // still leave it heard well within that.
    enet_peer_timeout(peer, 0, ONLINE_DROPMS, ONLINE_DROPMS);
    enet_peer_ping_interval(peer, PING_MS);
    if (!ishost) {
        if (peer != hostpeer) return;
        CPacket hello;
        hello.kind = PACKET_HELLO;
        memcpy(hello.version, version, sizeof hello.version);
        send(hostpeer, hello, true);
        return;
    }
    CLink l;
    l.peer = peer;
    links.push_back(l);
}

void COnlineSession::Impl::ondisconnect(ENetPeer* peer, uint32_t why) {
    connectedat.erase(peer);
    heardat.erase(peer);
    if (!ishost) {
        if (peer != hostpeer) return;
        hostpeer = nullptr;
        end(state == ONLINE_CONNECTING ? "the host did not answer"
            : why == GONE_SILENT       ? "the host dropped this machine: it went silent"
                                       : "the host left the match");
        return;
    }
    CLink* l = linkof(peer);
    if (!l) return;
    const bool welcomed = l->welcomed;
    const int index = l->index;
    links.erase(links.begin() + (l - links.data()));
    if (!welcomed) return;
    if (state == ONLINE_PLAYING) {
        dropmachine(index);
    } else if (state == ONLINE_WAITING) {
        roster();
        if (round) offer(); // the slots are dealt again among those left
    }
}

void COnlineSession::Impl::onhello(CLink& link, const CPacket& p) {
    CPacket answer;
    answer.kind = PACKET_REFUSE;
    if (link.welcomed) {
        counts.unknown++;
        return;
    }
    if (strcmp(p.version, version) != 0)
        answer.reason = REFUSE_VERSION;
    else if (state != ONLINE_WAITING || round)
        answer.reason = REFUSE_BEGUN;
    else if (welcomedcount() + 1 >= ROLLBACK_PEERS)
        answer.reason = REFUSE_FULL;
    if (answer.reason) {
        char reason[ONLINE_LINESIZE / 2];
        snprintf(reason, sizeof reason, REFUSALS_HOST[answer.reason], p.version, version);
        snprintf(line, sizeof line, "refused a joiner: %s", reason);
        send(link.peer, answer, true);
        enet_peer_disconnect_later(link.peer, GONE_LEFT);
        return;
    }
    // The lowest index nobody holds; the start numbers the machines afresh anyway.
    link.index = 1;
    while (peerof(link.index))
        link.index++;
    link.welcomed = true;
    answer.kind = PACKET_WELCOME;
    answer.peerindex = link.index;
    answer.machines = 1 + welcomedcount();
    send(link.peer, answer, true);
    roster();
}

// Sends the terms of a new round to every joiner: peer indexes in joining order and the
// human slots dealt among the machines.
void COnlineSession::Impl::offer() {
    const int joiners = welcomedcount();
    if (joiners == 0) {
        round = 0;
        return;
    }
    round = round % 255 + 1;
    offered.peers = 1 + joiners;
    dealslots(offered.header, offered.peers, offered.owned);
    int index = 1;
    for (CLink& l : links) {
        if (!l.welcomed) continue;
        l.index = index++;
        l.ready = false;
        CPacket p;
        p.kind = PACKET_START;
        p.round = round;
        p.peerindex = l.index;
        p.terms = offered;
        send(l.peer, p, true);
    }
}

void COnlineSession::Impl::checkready() {
    if (!round) return;
    for (const CLink& l : links)
        if (l.welcomed && !l.ready) return;
    CPacket go;
    go.kind = PACKET_GO;
    for (CLink& l : links)
        if (l.welcomed) send(l.peer, go, true);
    round = 0;
    begin(offered);
}

// Every machine begins the match at frame 0 with these terms.
void COnlineSession::Impl::begin(const COnlineTerms& t) {
    terms = t;
    terms.header.frames.clear();
    machines = terms.peers;
    rollback.reset(
        new CRollback(terms.peers, me, terms.owned, terms.delay, terms.droppedtocomputer));
    rollback->onconfirmed = [this](uint32_t f, uint64_t sum) { confirmed(f, sum); };
    for (int p = 0; p < ROLLBACK_PEERS; p++) {
        // The frames before the delay are empty for everybody.
        log[p].assign(static_cast<size_t>(terms.delay), 0);
        logknown[p] = terms.delay - 1;
        heard[p] = 0;
    }
    state = ONLINE_PLAYING;
}

void COnlineSession::Impl::confirmed(uint32_t f, uint64_t sum) {
    if ((f + 1) % ONLINE_CHECKFRAMES == 0) {
        if (ishost) {
            mysums[f] = sum;
            while (mysums.size() > CHECKSUMS_KEPT)
                mysums.erase(mysums.begin());
            compare(f);
        } else {
            CPacket p;
            p.kind = PACKET_CHECK;
            p.frame = f;
            p.checksum = sum;
            send(hostpeer, p, true);
        }
    }
    if (self->onconfirmed) self->onconfirmed(f, sum);
}

// Host: compares a checkpoint of its own with every joiner's that has come.
void COnlineSession::Impl::compare(uint32_t f) {
    const auto mine = mysums.find(f);
    if (mine == mysums.end()) return;
    for (CLink& l : links) {
        const auto theirs = l.sums.find(f);
        if (theirs == l.sums.end()) continue;
        const bool same = theirs->second == mine->second;
        l.sums.erase(theirs);
        if (!same) {
            outofstep(f);
            return;
        }
    }
}

void COnlineSession::Impl::outofstep(uint32_t f) {
    if (state != ONLINE_PLAYING) return;
    if (ishost) {
        CPacket p;
        p.kind = PACKET_DESYNC;
        p.frame = f;
        for (CLink& l : links)
            if (l.welcomed) send(l.peer, p, true);
        enet_host_flush(enethost);
    }
    desync = f;
    char text[ONLINE_LINESIZE];
    snprintf(text, sizeof text, "the match went out of step at frame %u", f);
    end(text);
}

// Host: a machine of the match is gone. It is dropped at the first frame this machine
// lacks its controls for; the others get the controls before that they may lack.
void COnlineSession::Impl::dropmachine(int index) {
    if (!rollback || index < 1 || index >= terms.peers || rollback->dropped(index)) return;
    const uint32_t frame = static_cast<uint32_t>(logknown[index] + 1);
    CPacket p;
    p.kind = PACKET_DROP;
    p.dropped = index;
    p.frame = frame;
    p.count = static_cast<int32_t>(std::min<uint32_t>(frame, PACKET_DROPSEND));
    for (int32_t i = 0; i < p.count; i++)
        p.controls[i] = log[index][frame - static_cast<uint32_t>(p.count - i)];
    for (CLink& l : links)
        if (l.welcomed) send(l.peer, p, true);
    enet_host_flush(enethost);
    rollback->drop(index, frame, p.controls, p.count);
    machines--;
    snprintf(line, sizeof line, "machine %d left the match at frame %u", index + 1, frame);
}

void COnlineSession::Impl::takeinput(const CInputMessage& m) {
    const uint32_t before = rollback->stats.dropped;
    rollback->receive(m);
    if (rollback->stats.dropped != before) counts.outofrange++;
}

// Host: an input packet from a machine of the match, for this machine or another. It
// must be in the sender's own name, new, to a machine still in the match, and agree
// with every control the sender sent before; then it is logged and taken or passed on.
void COnlineSession::Impl::hostinput(CLink& link, const CPacket& p, const uint8_t* data,
                                     size_t size) {
    const int from = link.index;
    if (!admitinput(p, from, &link.lastsequence, &counts)) return;
    const CInputMessage& m = p.input;
    if (p.to >= terms.peers) {
        counts.unknown++;
        return;
    }
    const int64_t end = static_cast<int64_t>(m.first) + m.count;
    // A run that starts past a gap in the log is not honest: nobody lacks those frames.
    bool ok = end <= static_cast<int64_t>(rollback->frame()) + terms.delay + ROLLBACK_AHEAD &&
              (m.count == 0 || m.first <= logknown[from] + 1);
    std::vector<CFrameControls>& mine = log[from];
    for (int32_t i = 0; ok && i < m.count; i++) {
        const uint32_t f = m.first + static_cast<uint32_t>(i);
        if (m.inputs[i] & ~terms.owned[from]) ok = false;
        if (f <= logknown[from] && mine[f] != m.inputs[i]) ok = false;
    }
    if (!ok) {
        counts.outofrange++;
        return;
    }
    for (int32_t i = 0; i < m.count; i++) {
        const uint32_t f = m.first + static_cast<uint32_t>(i);
        if (f == logknown[from] + 1) {
            mine.push_back(m.inputs[i]);
            logknown[from]++;
        }
    }
    if (p.to == 0) {
        takeinput(m);
        return;
    }
    // The sender may not know yet that its destination was dropped.
    if (rollback->dropped(p.to)) return;
    ENetPeer* to = peerof(p.to);
    if (!to) return;
    ENetPacket* packet = enet_packet_create(data, size, 0);
    if (packet && enet_peer_send(to, 1, packet) < 0) enet_packet_destroy(packet);
}

void COnlineSession::Impl::hostpacket(CLink& link, const CPacket& p, const uint8_t* data,
                                      size_t size) {
    if (p.kind == PACKET_HELLO) {
        onhello(link, p);
        return;
    }
    if (!link.welcomed) {
        counts.unknown++; // a stranger that never said hello
        return;
    }
    if (p.kind == PACKET_READY || p.kind == PACKET_DECLINE) {
        // Answers to an earlier round are harmless.
        if (state != ONLINE_WAITING || !round || p.round != round) return;
        if (p.kind == PACKET_READY) {
            link.ready = true;
            checkready();
            return;
        }
        snprintf(line, sizeof line, "refused a joiner: %s", p.why);
        link.welcomed = false;
        enet_peer_disconnect_later(link.peer, GONE_LEFT);
        roster();
        offer();
        return;
    }
    if (state == ONLINE_PLAYING && p.kind == PACKET_INPUT) {
        hostinput(link, p, data, size);
        return;
    }
    if (state == ONLINE_PLAYING && p.kind == PACKET_CHECK) {
        // A checkpoint of a frame this machine has not simulated yet, or one that is not a
        // checkpoint, is out of range; and only so many may wait.
        if ((p.frame + 1) % ONLINE_CHECKFRAMES != 0 ||
            p.frame >= rollback->frame() + static_cast<uint32_t>(terms.delay) ||
            link.sums.size() >= CHECKSUMS_KEPT) {
            counts.outofrange++;
            return;
        }
        if (!mysums.empty() && p.frame < mysums.begin()->first) return; // long compared
        link.sums[p.frame] = p.checksum;
        compare(p.frame);
        return;
    }
    if (state == ONLINE_ENDED) return; // the others may not know yet
    counts.unknown++;
}

void COnlineSession::Impl::joinerpacket(const CPacket& p) {
    switch (state) {
    case ONLINE_CONNECTING:
        if (p.kind == PACKET_WELCOME) {
            me = p.peerindex;
            machines = p.machines;
            state = ONLINE_WAITING;
            return;
        }
        if (p.kind == PACKET_REFUSE) {
            char reason[ONLINE_LINESIZE / 2];
            snprintf(reason, sizeof reason, REFUSALS_JOINER[p.reason], version);
            char text[ONLINE_LINESIZE];
            snprintf(text, sizeof text, "the host refused: %s", reason);
            end(text);
            return;
        }
        break;
    case ONLINE_WAITING:
        if (p.kind == PACKET_ROSTER) {
            machines = p.machines;
            return;
        }
        if (p.kind == PACKET_START) {
            me = p.peerindex;
            terms = p.terms;
            machines = terms.peers;
            char why[PACKET_WHYSIZE + 1] = "";
            CPacket answer;
            answer.round = p.round;
            if (self->acceptterms && !self->acceptterms(terms, why, sizeof why)) {
                answer.kind = PACKET_DECLINE;
                // The reason travels as printable text.
                for (char* c = why; *c; c++)
                    if (*c < ' ' || *c > '~') *c = '?';
                snprintf(answer.why, sizeof answer.why, "%s", why);
                send(hostpeer, answer, true);
                enet_peer_disconnect_later(hostpeer, GONE_LEFT);
                char text[ONLINE_LINESIZE];
                snprintf(text, sizeof text, "the host refused: %s", why);
                end(text);
                return;
            }
            answer.kind = PACKET_READY;
            send(hostpeer, answer, true);
            answered = true;
            return;
        }
        if (p.kind == PACKET_GO && answered) {
            begin(terms);
            // Inputs sent right after the go may overtake it when it has to be sent again.
            std::vector<CPacket> early;
            early.swap(beforego);
            for (const CPacket& q : early)
                joinerpacket(q);
            return;
        }
        if (p.kind == PACKET_INPUT && answered) {
            if (beforego.size() < EARLY_KEPT) beforego.push_back(p);
            return;
        }
        break;
    case ONLINE_PLAYING:
        if (p.kind == PACKET_INPUT) {
            const CInputMessage& m = p.input;
            if (p.to != me || m.from >= terms.peers) {
                counts.unknown++;
                return;
            }
            if (admitinput(p, m.from, &heard[m.from], &counts)) takeinput(m);
            return;
        }
        if (p.kind == PACKET_DROP) {
            if (p.dropped == me || p.dropped >= terms.peers) {
                counts.unknown++;
                return;
            }
            if (rollback->drop(p.dropped, p.frame, p.controls, p.count)) {
                machines--;
                snprintf(line, sizeof line, "machine %d left the match at frame %u", p.dropped + 1,
                         p.frame);
            }
            return;
        }
        if (p.kind == PACKET_DESYNC) {
            outofstep(p.frame);
            return;
        }
        if (p.kind == PACKET_ROSTER) return; // a machine left; the drop says when
        break;
    default:
        return; // nothing is taken after the end
    }
    counts.unknown++;
}

void COnlineSession::Impl::onpacket(ENetPeer* from, const uint8_t* data, size_t size) {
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
    if (!ishost) {
        if (from == hostpeer)
            joinerpacket(p);
        else
            counts.unknown++;
        return;
    }
    CLink* l = linkof(from);
    if (!l) {
        counts.unknown++;
        return;
    }
    hostpacket(*l, p, data, size);
}

COnlineSession::COnlineSession() : impl(new Impl(this)) {}

COnlineSession::~COnlineSession() = default;

bool COnlineSession::host(const char* address, uint16_t port) {
    ENetAddress a;
    if (!impl->startandresolve(address, port, &a)) return false;
    impl->enethost = enet_host_create(&a, HOST_CONNECTIONS, CHANNELS, 0, 0);
    if (!impl->enethost) {
        snprintf(impl->line, sizeof impl->line, "cannot listen on %s port %u", address,
                 static_cast<unsigned>(port));
        return false;
    }
    impl->ishost = true;
    impl->me = 0;
    impl->machines = 1;
    impl->state = ONLINE_WAITING;
    return true;
}

bool COnlineSession::join(const char* address, uint16_t port) {
    ENetAddress a;
    if (!impl->startandresolve(address, port, &a)) return false;
    impl->enethost = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    if (!impl->enethost) {
        snprintf(impl->line, sizeof impl->line, "the network could not be started");
        return false;
    }
    impl->hostpeer = enet_host_connect(impl->enethost, &a, CHANNELS, 0);
    if (!impl->hostpeer) {
        snprintf(impl->line, sizeof impl->line, "cannot connect to %s port %u", address,
                 static_cast<unsigned>(port));
        return false;
    }
    impl->joinedat = enet_time_get();
    impl->state = ONLINE_CONNECTING;
    return true;
}

void COnlineSession::service(uint32_t timeoutms) {
    Impl& s = *impl;
    if (!s.enethost) return;
    ENetEvent e;
    for (int n = 0; n < SERVICE_EVENTS; n++) {
        const int got = enet_host_service(s.enethost, &e, n == 0 ? timeoutms : 0);
        if (got <= 0) break;
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            s.onconnect(e.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            s.heardat[e.peer] = enet_time_get();
            s.onpacket(e.peer, e.packet->data, e.packet->dataLength);
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            s.ondisconnect(e.peer, e.data);
            break;
        default:
            break;
        }
        if (!s.enethost) break;
    }
    const uint32_t now = enet_time_get();
    // ENet's own timeout comes at its next resend after ONLINE_DROPMS, which with its
    // growing resend intervals can be seconds late: silence is measured here.
    // A machine is heard by its packets, and by ENet's acknowledgements, which come at
    // least every half second from a machine that is there; before either, the
    // connection's start counts.
    for (size_t i = 0; i < s.enethost->peerCount; i++) {
        ENetPeer* peer = &s.enethost->peers[i];
        const auto connected = s.connectedat.find(peer);
        const auto heard = s.heardat.find(peer);
        if (peer->state != ENET_PEER_STATE_CONNECTED || connected == s.connectedat.end() ||
            between(now, connected->second) <= ONLINE_DROPMS ||
            between(now, peer->lastReceiveTime) <= ONLINE_DROPMS ||
            (heard != s.heardat.end() && between(now, heard->second) <= ONLINE_DROPMS))
            continue;
        // Gone, as far as this machine goes; should it still be there, the disconnect
        // tells it why, unless its socket overflowed meanwhile and the word is lost too.
        s.ondisconnect(peer, GONE_LEFT);
        enet_peer_disconnect(peer, GONE_SILENT);
    }
    // A connection ENet let go without an event is gone all the same.
    for (bool again = true; again;) {
        again = false;
        for (const CLink& l : s.links) {
            if (l.peer->state != ENET_PEER_STATE_DISCONNECTED) continue;
            s.ondisconnect(l.peer, GONE_LEFT); // changes the list: look again
            again = true;
            break;
        }
    }
    if (s.hostpeer && s.hostpeer->state == ENET_PEER_STATE_DISCONNECTED)
        s.ondisconnect(s.hostpeer, GONE_LEFT);
    // ENet gives up a connection only at a resend, and resends at growing intervals: a
    // host that has not welcomed this machine in twice the silence allowed is not there.
    if (s.state == ONLINE_CONNECTING && between(now, s.joinedat) > CONNECT_MS) {
        if (s.hostpeer) enet_peer_reset(s.hostpeer);
        s.hostpeer = nullptr;
        s.end("the host did not answer");
    }
    // Connections that never said hello are let go after the time a machine may be silent.
    if (s.ishost) {
        for (CLink& l : s.links)
            if (!l.welcomed && between(now, s.connectedat[l.peer]) > ONLINE_DROPMS &&
                l.peer->state == ENET_PEER_STATE_CONNECTED)
                enet_peer_disconnect(l.peer, GONE_LEFT);
    }
    enet_host_flush(s.enethost);
}

COnlineState COnlineSession::state() const {
    return impl->state;
}

bool COnlineSession::hosting() const {
    return impl->ishost;
}

uint16_t COnlineSession::port() const {
    ENetAddress a;
    if (!impl->enethost || enet_socket_get_address(impl->enethost->socket, &a) != 0) return 0;
    return a.port;
}

int COnlineSession::machines() const {
    return impl->machines;
}

int COnlineSession::me() const {
    return impl->me;
}

const char* COnlineSession::line() const {
    return impl->line;
}

bool COnlineSession::start(const COnlineTerms& terms) {
    Impl& s = *impl;
    if (!s.ishost || s.state != ONLINE_WAITING || s.round) {
        snprintf(s.line, sizeof s.line, "the match cannot start now");
        return false;
    }
    if (s.welcomedcount() == 0) {
        snprintf(s.line, sizeof s.line, "nobody has joined yet");
        return false;
    }
    s.offered = terms;
    s.offered.header.frames.clear();
    s.offered.delay = std::max(0, std::min(terms.delay, 3));
    s.line[0] = '\0';
    s.offer();
    enet_host_flush(s.enethost);
    return true;
}

const COnlineTerms& COnlineSession::terms() const {
    return impl->terms;
}

int COnlineSession::step(CFrameControls local) {
    Impl& s = *impl;
    service(0);
    if (s.state != ONLINE_PLAYING) return 0;
    CRollback& r = *s.rollback;
    int simulated = 0;
    if (!r.shouldwait()) simulated = r.advance(local) ? 1 : 0;
    if (s.state != ONLINE_PLAYING) return simulated; // out of step at a confirmed frame
    for (int q = 0; q < s.terms.peers; q++) {
        if (q == s.me || r.dropped(q)) continue;
        CPacket p;
        p.kind = PACKET_INPUT;
        p.sequence = ++s.sentsequence;
        p.to = q;
        p.input = r.message(q);
        s.send(s.ishost ? s.peerof(q) : s.hostpeer, p, false);
    }
    enet_host_flush(s.enethost);
    return simulated;
}

const CRollback& COnlineSession::rollback() const {
    // Before any match, a core of one machine that has simulated nothing.
    static const CFrameControls none[ROLLBACK_PEERS] = {};
    static const CRollback idle(1, 0, none, 0);
    return impl->rollback ? *impl->rollback : idle;
}

void COnlineSession::leave() {
    Impl& s = *impl;
    if (!s.enethost || s.state == ONLINE_ENDED || s.state == ONLINE_IDLE) return;
    if (s.ishost) {
        for (CLink& l : s.links)
            enet_peer_disconnect(l.peer, GONE_LEFT);
    } else if (s.hostpeer) {
        enet_peer_disconnect(s.hostpeer, GONE_LEFT);
    }
    enet_host_flush(s.enethost);
    s.end("left the match");
}

const CPacketCounts& COnlineSession::counts() const {
    return impl->counts;
}

std::vector<CFrameControls> COnlineSession::confirmedcontrols() const {
    std::vector<CFrameControls> out;
    if (!impl->rollback) return out;
    const int64_t last = impl->rollback->confirmed();
    for (int64_t f = 0; f <= last; f++)
        out.push_back(impl->rollback->confirmedcontrols(static_cast<uint32_t>(f)));
    return out;
}

int64_t COnlineSession::desyncframe() const {
    return impl->desync;
}
