// An online session's shared core: ENet's start-up, sending, the connections coming
// and going, servicing, the start of the match and its frame step, for host and joiner.
#include "online/onlinesession.h"
#include "online/onlinecore.h"
#include "online/onlinewire.h"

#include "match/checksum.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Milliseconds a joiner waits for the host's welcome.
const uint32_t CONNECT_MS = 2 * ONLINE_DROPMS;
// Milliseconds between two hellos of a joiner not welcomed yet.
const uint32_t HELLO_AGAINMS = 1000;
// Milliseconds between ENet's pings of a connection with nothing else to acknowledge.
const uint32_t PING_MS = 250;
// Milliseconds a connection attempt may take to finish, once the host has answered it. A
// handshake is a round trip, but ENet resends its half at 0.5, 1.5 and 3.5 s: on the worst
// link played (300 ms round trip, a tenth lost each way) it takes all of them now and
// then. A forged attempt that never finishes holds a place no longer than this (ENet's
// own wait is half a minute).
const uint32_t HANDSHAKE_MS = 4000;
// While one address has more attempts unfinished than the joiners of one home, those of
// it older than this are let go: forged attempts from a joiner's own address cannot keep
// it out for long, while a real joiner's handshake on a bad link is given its time.
const uint32_t HANDSHAKE_CROWDEDMS = 1500;
const int HANDSHAKE_CROWD = ROLLBACK_PEERS - 1;
// Milliseconds a reliable packet may go unacknowledged before ENet gives the connection
// up, and the most resends of it before that: the silence allowed is measured here, so
// ENet must never give up first. Resends of a packet come at doubling intervals of at
// most ENET_RESENDS round trips, so that once the link is back one comes soon; and a
// machine heard again is pinged at once (see service).
const uint32_t ENET_GIVEUP_MS = ONLINE_LOSTMS + 5000;
const uint32_t ENET_RESENDS = 8;
// Events handled in one service call, so a flood cannot hold the frame.
const int SERVICE_EVENTS = 256;

} // namespace

bool COnlineCore::startandresolve(const char* address, uint16_t port, ENetAddress* a) {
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
    } else if (strchr(address, ':')) {
        // ENet as packaged speaks IPv4 only: an IPv6 address would never connect.
        snprintf(line, sizeof line, "IPv6 addresses are refused: the network speaks IPv4 only");
        return false;
    } else if (enet_address_set_host(a, address) != 0) {
        snprintf(line, sizeof line, "no such address: %s", address);
        return false;
    }
    a->port = port;
    snprintf(version, sizeof version, "%s", self->version ? self->version : "");
    return true;
}

void COnlineCore::send(ENetPeer* to, const CPacket& p, bool reliable) {
    if (!to) return;
    encodepacket(p, outbytes);
    sendbytes(to, outbytes.data(), outbytes.size(), reliable);
}

void COnlineCore::sendbytes(ENetPeer* to, const uint8_t* data, size_t size, bool reliable) {
    if (!to) return;
    ENetPacket* packet = nullptr;
    // A pooled packet holds one reference of the pool's own: ENet adds one while it
    // holds the packet, and never frees it.
    for (size_t i = 0; !reliable && size <= PACKET_MAX && i < SEND_POOL && !packet; i++) {
        if (!pool[i]) {
            pool[i] = enet_packet_create(nullptr, PACKET_MAX, 0);
            if (!pool[i]) break;
            pool[i]->referenceCount++;
        }
        if (pool[i]->referenceCount != 1) continue; // still waiting to go out
        packet = pool[i];
        memcpy(packet->data, data, size);
        packet->dataLength = size;
    }
    if (!packet) packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(to, reliable ? 0 : 1, packet) < 0 && packet->referenceCount == 0)
        enet_packet_destroy(packet);
}

void COnlineCore::end(const char* text) {
    if (state == ONLINE_ENDED) return;
    state = ONLINE_ENDED;
    snprintf(line, sizeof line, "%s", text);
    lineframe = -1;
}

void COnlineCore::droppedline(int index, uint32_t why, uint32_t frame) {
    const char* name = nameof(index);
    char text[ONLINE_LINESIZE];
    if (why == GONE_LEFT)
        snprintf(text, sizeof text, "%s left", name);
    else if (why == GONE_UNUSABLE)
        snprintf(text, sizeof text, "%s was let go: it sent no usable controls for a second", name);
    else
        snprintf(text, sizeof text, "%s's connection was lost", name);
    // Machines dropped in one service (the host's outage, seen from the host) share the
    // line, so that the log names them all.
    if (droplineservice == services && line[0]) {
        // A line too long for both keeps what fits.
        const size_t used = strlen(line);
        if (snprintf(line + used, sizeof line - used, "; %s", text) < 0) line[used] = '\0';
    } else {
        memcpy(line, text, sizeof line);
        lineframe = frame; // the log says where the first of them was dropped
    }
    droplineservice = services;
}

// Notes when each machine's controls last came on, for the waits shown and the drop of
// a machine that sends nothing usable.
void COnlineCore::trackprogress(uint32_t now) {
    for (int p = 0; p < terms.peers; p++) {
        const int64_t k = rollback->knownfrom(p);
        if (k <= progressknown[p]) continue;
        const bool waitedfor = between(now, progressat[p]) > ONLINE_WAITSHOWMS;
        progressknown[p] = k;
        progressat[p] = now;
        // The others may have stood waiting for it: their controls come on from now.
        if (waitedfor)
            for (uint32_t& t : progressat)
                t = now;
    }
}

// The machine a match standing still waits for: on a joiner the host, when it is not
// heard; else the machine whose controls stopped coming first, once they have not come
// for a while (the others' stop soon after, as they wait for it too). A late control
// that the match need not stand for is no wait.
void COnlineCore::findwait(uint32_t now) {
    waitpeer = -1;
    waitms = 0;
    if (!standing) return;
    if (!ishost && hostpeer) {
        uint32_t heard = hostpeer->lastReceiveTime;
        const auto packet = heardat.find(hostpeer);
        if (packet != heardat.end() && between(now, packet->second) < between(now, heard))
            heard = packet->second;
        const uint32_t silent = std::min(between(now, heard), between(now, begunat));
        if (silent > ONLINE_WAITSHOWMS) {
            waitpeer = 0;
            waitms = silent;
            return;
        }
    }
    for (int p = 0; p < terms.peers; p++) {
        if (p == me || rollback->dropped(p) || between(now, progressat[p]) <= ONLINE_WAITSHOWMS)
            continue;
        if (waitpeer < 0 || progressknown[p] < progressknown[waitpeer]) waitpeer = p;
    }
    if (waitpeer >= 0) waitms = between(now, progressat[waitpeer]);
}

void COnlineCore::onconnect(ENetPeer* peer) {
    // ENet gives a new connection the place of one it let go without an event.
    if (ishost && linkof(peer)) ondisconnect(peer, GONE_LOST);
    connectedat[peer] = enet_time_get();
    // A machine silent for ONLINE_LOSTMS is gone, as service() measures it. ENet's own
    // timeout counts from a reliable packet not acknowledged yet: on a lossy link a few
    // lost tries in a row may outlast that while the machine is heard every frame, so
    // ENet gives up only well after the silence would have been noticed. Pings often
    // enough that a lost one or two still leave it heard well within that.
    enet_peer_timeout(peer, ENET_RESENDS, ENET_GIVEUP_MS, ENET_GIVEUP_MS);
    enet_peer_ping_interval(peer, PING_MS);
    if (!ishost) {
        if (peer == hostpeer) sayhello();
        return;
    }
    CLink l;
    l.peer = peer;
    links.push_back(l);
}

void COnlineCore::sayhello() {
    CPacket hello;
    hello.kind = PACKET_HELLO;
    memcpy(hello.version, version, sizeof hello.version);
    memcpy(hello.name, myname, sizeof hello.name);
    send(hostpeer, hello, true);
    helloat = enet_time_get();
}

// Host: connections still in their handshake get a time-out of their own, short while
// their address crowds the host with them.
void COnlineCore::timehandshakes(uint32_t now) {
    auto halfopen = [](const ENetPeer& peer) {
        return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
               peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
               peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
    };
    for (auto it = handshakeat.begin(); it != handshakeat.end();)
        it = halfopen(*it->first) ? std::next(it) : handshakeat.erase(it);
    for (size_t i = 0; i < enethost->peerCount; i++) {
        ENetPeer* peer = &enethost->peers[i];
        if (!halfopen(*peer) || handshakeat.count(peer)) continue;
        handshakeat[peer] = now;
        enet_peer_timeout(peer, 0, HANDSHAKE_MS, HANDSHAKE_MS);
    }
    for (auto it = handshakeat.begin(); it != handshakeat.end();) {
        int together = 0;
        for (const auto& other : handshakeat)
            together += other.first->address.host == it->first->address.host ? 1 : 0;
        if (together <= HANDSHAKE_CROWD || between(now, it->second) <= HANDSHAKE_CROWDEDMS) {
            ++it;
            continue;
        }
        enet_peer_reset(it->first); // as ENet's own time-out does with a handshake
        it = handshakeat.erase(it);
    }
}

void COnlineCore::ondisconnect(ENetPeer* peer, uint32_t why) {
    connectedat.erase(peer);
    heardat.erase(peer);
    if (!ishost) {
        if (peer != hostpeer) return;
        hostpeer = nullptr;
        end(state == ONLINE_CONNECTING ? "the host did not answer"
            : why == GONE_LEFT         ? "the host left the match"
            : why == GONE_UNUSABLE ? "the host dropped this machine: its controls were not usable"
                                   : "the connection to the host was lost");
        return;
    }
    CLink* l = linkof(peer);
    if (!l) return;
    const bool welcomed = l->welcomed;
    const bool watcher = l->watching;
    const int index = l->index;
    links.erase(links.begin() + (l - links.data()));
    // A watcher gone leaves the others' rosters.
    if (watcher && (state == ONLINE_WAITING || state == ONLINE_PLAYING)) roster();
    if (!welcomed) return;
    if (state == ONLINE_PLAYING) {
        dropmachine(index, why);
    } else if (state == ONLINE_WAITING) {
        roster();
        if (round) offer(); // the slots are dealt again among those left
    }
}

// Every machine begins the match at frame 0 with these terms.
void COnlineCore::begin(const COnlineTerms& t) {
    terms = t;
    machines = terms.peers;
    rollback.reset(
        new CRollback(terms.peers, me, terms.owned, terms.delay, terms.droppedtocomputer));
    rollback->onconfirmed = [this](uint32_t f, uint64_t sum) { confirmed(f, sum); };
    for (int p = 0; p < ROLLBACK_PEERS; p++) {
        // The frames before the delay are empty for everybody.
        for (CFrameControls& c : log[p])
            c = 0;
        logknown[p] = terms.delay - 1;
        progressat[p] = enet_time_get();
        progressknown[p] = rollback->knownfrom(p);
    }
    for (int p = 0; p < ROLLBACK_PEERS; p++)
        watchdrop[p] = droppedat[p] = -1;
    // A match played again starts its comparisons afresh.
    mysums.clear();
    for (CLink& l : links)
        l.sums.clear();
    desync = -1;
    resultsopen = false;
    waitpeer = -1;
    waitms = 0;
    standing = false;
    begunat = enet_time_get();
    state = ONLINE_PLAYING;
    for (CLink& l : links)
        if (l.watching) startwatcher(l);
}

void COnlineCore::confirmed(uint32_t f, uint64_t sum) {
    // --checksum-every prints what a local match would: the count of frames played and
    // the state after the last, here for the frames every machine agrees on.
    if (checksumevery > 0 && (f + 1) % static_cast<uint32_t>(checksumevery) == 0)
        printf("frame %u checksum %016llx\n", f + 1, static_cast<unsigned long long>(sum));
    if ((f + 1) % ONLINE_CHECKFRAMES == 0) {
        if (ishost) {
            mysums[f] = sum;
            while (mysums.size() > CHECKSUMS_KEPT)
                mysums.erase(mysums.begin());
            compare(f);
        } else if (!watching) {
            CPacket p;
            p.kind = PACKET_CHECK;
            p.frame = f;
            p.checksum = sum;
            send(hostpeer, p, true);
        }
    }
    if (self->onconfirmed) self->onconfirmed(f, sum);
}

void COnlineCore::outofstep(uint32_t f) {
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
    end("the match went out of step");
    lineframe = f;
}

void COnlineCore::takeinput(const CInputMessage& m) {
    const uint32_t before = rollback->stats.dropped;
    rollback->receive(m);
    if (rollback->stats.dropped != before) counts.outofrange++;
}

void COnlineCore::onpacket(ENetPeer* from, const uint8_t* data, size_t size) {
    CPacket p;
    const CParseResult result = parseonlinepacket(data, size, &p);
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

COnlineSession::COnlineSession() : impl(new COnlineCore(this)) {}

COnlineSession::~COnlineSession() = default;

void COnlineSession::service(uint32_t timeoutms) {
    COnlineCore& s = *impl;
    if (!s.enethost) return;
    s.services++;
    ENetEvent e;
    for (int n = 0; n < SERVICE_EVENTS; n++) {
        const int got = enet_host_service(s.enethost, &e, n == 0 ? timeoutms : 0);
        if (got <= 0) break;
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            s.onconnect(e.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const uint32_t at = enet_time_get();
            // Heard again after a silence: ENet has been resending its oldest reliable
            // packet at ever longer intervals, and would give the connection up at the
            // first resend past its give-up time although the machine is back. A ping
            // now is acknowledged within a round trip, and every acknowledgement restarts
            // that clock.
            const auto last = s.heardat.find(e.peer);
            if (last != s.heardat.end() && between(at, last->second) > ONLINE_WAITSHOWMS)
                enet_peer_ping(e.peer);
            s.heardat[e.peer] = at;
            s.onpacket(e.peer, e.packet->data, e.packet->dataLength);
            enet_packet_destroy(e.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            s.ondisconnect(e.peer, e.data);
            break;
        default:
            break;
        }
        if (!s.enethost) break;
    }
    const uint32_t now = enet_time_get();
    // ENet's own timeout comes at its next resend after its give-up time, which with its
    // growing resend intervals can be seconds late: silence is measured here, the one
    // rule of a lost connection. A machine of the session silent for less than
    // ONLINE_LOSTMS is waited for; a connection not welcomed yet gets ONLINE_DROPMS.
    // A machine is heard by its packets, and by ENet's acknowledgements, which come at
    // least every half second from a machine that is there; before either, the
    // connection's start counts.
    for (size_t i = 0; i < s.enethost->peerCount; i++) {
        ENetPeer* peer = &s.enethost->peers[i];
        const auto connected = s.connectedat.find(peer);
        const auto heard = s.heardat.find(peer);
        const CLink* link = s.ishost ? s.linkof(peer) : nullptr;
        const bool member = s.ishost ? link && link->welcomed : s.state != ONLINE_CONNECTING;
        // A joiner's handshake on a bad link may take most of its connect time.
        const uint32_t allowed = member ? ONLINE_LOSTMS : s.ishost ? ONLINE_DROPMS : CONNECT_MS;
        if (peer->state != ENET_PEER_STATE_CONNECTED || connected == s.connectedat.end() ||
            between(now, connected->second) <= allowed ||
            between(now, peer->lastReceiveTime) <= allowed ||
            (heard != s.heardat.end() && between(now, heard->second) <= allowed))
            continue;
        // Gone, as far as this machine goes; should it still be there, the disconnect
        // tells it why, unless its socket overflowed meanwhile and the word is lost too.
        s.ondisconnect(peer, GONE_LOST);
        enet_peer_disconnect(peer, GONE_LOST);
    }
    // Once the host's results are open nobody plays on: nobody is waited for or dropped
    // for the controls that stop coming.
    if (s.state == ONLINE_PLAYING && !s.resultsopen) {
        s.trackprogress(now);
        if (s.ishost) s.dropunusable(now);
        if (s.state == ONLINE_PLAYING) s.findwait(now);
    }
    // The host no longer steps: its watchers are fed the frames they still lack here.
    if (s.ishost && s.state == ONLINE_PLAYING && s.resultsopen) s.feedwatchers(now);
    // Fresh round trips for every machine's roster.
    if (s.ishost && s.welcomedcount() > 0 && between(now, s.rosterat) >= ROSTER_MS &&
        (s.state == ONLINE_WAITING || s.state == ONLINE_PLAYING))
        s.roster();
    if (s.ishost) s.timehandshakes(now);
    // A connection ENet let go without an event is gone all the same.
    for (bool again = true; again;) {
        again = false;
        for (const CLink& l : s.links) {
            if (l.peer->state != ENET_PEER_STATE_DISCONNECTED) continue;
            s.ondisconnect(l.peer, GONE_LOST); // changes the list: look again
            again = true;
            break;
        }
    }
    if (s.hostpeer && s.hostpeer->state == ENET_PEER_STATE_DISCONNECTED)
        s.ondisconnect(s.hostpeer, GONE_LOST);
    // A hello that reached a host still finishing the handshake is lost to it, and ENet
    // resends at doubling intervals: until welcomed it is said again now and then.
    if (s.state == ONLINE_CONNECTING && s.hostpeer &&
        s.hostpeer->state == ENET_PEER_STATE_CONNECTED && between(now, s.helloat) >= HELLO_AGAINMS)
        s.sayhello();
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
            if (!l.welcomed && !l.watching && between(now, s.connectedat[l.peer]) > ONLINE_DROPMS &&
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

bool COnlineSession::watching() const {
    return impl->watching;
}

int COnlineSession::watchers() const {
    int n = 0;
    for (const CLink& l : impl->links)
        n += l.watching ? 1 : 0;
    return n;
}

const char* COnlineSession::watchreason() const {
    return impl->watching ? impl->watchreason : "";
}

const char* COnlineSession::line() const {
    return impl->line;
}

int COnlineSession::waitingfor(uint32_t* ms) const {
    if (ms) *ms = impl->state == ONLINE_PLAYING ? impl->waitms : 0;
    return impl->state == ONLINE_PLAYING ? impl->waitpeer : -1;
}

const COnlineTerms& COnlineSession::terms() const {
    return impl->terms;
}

int COnlineSession::step(CFrameControls local) {
    COnlineCore& s = *impl;
    service(0);
    if (s.state != ONLINE_PLAYING) return 0;
    if (s.watching) return s.watchstep();
    CRollback& r = *s.rollback;
    int simulated = 0;
    if (!r.shouldwait()) simulated = r.advance(local) ? 1 : 0;
    s.standing = simulated == 0;
    if (s.state != ONLINE_PLAYING) return simulated; // out of step at a confirmed frame
    for (int q = 0; q < s.terms.peers; q++) {
        if (q == s.me || r.dropped(q)) continue;
        CPacket p;
        p.kind = PACKET_INPUT;
        encodeinput(r.message(q), q, ++s.sentsequence, &p.input);
        if (spoilinput) spoilinput(p);
        s.send(s.ishost ? s.peerof(q) : s.hostpeer, p, false);
    }
    if (s.ishost) s.feedwatchers(enet_time_get());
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
    COnlineCore& s = *impl;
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

CDiscoveryCounts COnlineSession::discoverycounts() const {
    return impl->responder ? impl->responder->counts : CDiscoveryCounts();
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
