// An online session's host side: hello, welcome and refusals, the terms offered at the
// start, passing each machine's inputs on, the drop of a machine gone and the comparison
// of checksums that finds a match out of step.
#include "online/onlinecore.h"
#include "online/onlinesession.h"
#include "online/onlinewire.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Connections the host takes at once: the joiners, the watchers, a machine more to be
// told there is no room, and many strangers that never say hello or never finish
// connecting.
const size_t HOST_CONNECTIONS = 4 * (ROLLBACK_PEERS + ONLINE_WATCHERS);
// Connections from one address at once: the joiners and watchers of one home behind one
// address, one to be told there is no room, and a couple of attempts more. Forged
// attempts from one address then cannot fill the host's connections.
const size_t HOST_PERADDRESS = ROLLBACK_PEERS + ONLINE_WATCHERS + 2;
static_assert(3 * HOST_PERADDRESS < HOST_CONNECTIONS, "one address never fills the host");

// A machine heard within this many milliseconds is answering; one that sends every frame
// is heard far more often, one gone silent is left to the silence allowed.
const uint32_t ANSWERING_MS = 250;

const char* const REFUSALS_HOST[] = {"", "its game version %s is not %s", "the match is full",
                                     "the match has begun"};

} // namespace

CLink* COnlineCore::linkof(ENetPeer* peer) {
    for (CLink& l : links)
        if (l.peer == peer) return &l;
    return nullptr;
}

ENetPeer* COnlineCore::peerof(int index) {
    for (CLink& l : links)
        if (l.welcomed && l.index == index) return l.peer;
    return nullptr;
}

int COnlineCore::welcomedcount() const {
    int n = 0;
    for (const CLink& l : links)
        n += l.welcomed ? 1 : 0;
    return n;
}

void COnlineCore::onhello(CLink& link, const CPacket& p) {
    CPacket answer;
    answer.kind = PACKET_REFUSE;
    // A joiner says hello again until its answer comes; anything else said again is not
    // a hello but a stranger's.
    if (link.greeted) {
        if (memcmp(p.name, link.helloname, sizeof p.name) != 0 ||
            memcmp(p.version, link.helloversion, sizeof p.version) != 0)
            counts.unknown++;
        return;
    }
    link.greeted = true;
    memcpy(link.helloname, p.name, sizeof p.name);
    memcpy(link.helloversion, p.version, sizeof p.version);
    // The name as it came, less what no name may hold.
    if (filtername(p.name, sizeof p.name, link.name) == 0) strcpy(link.name, "player");
    if (strcmp(p.version, version) != 0)
        answer.reason = REFUSE_VERSION;
    else if (state != ONLINE_WAITING || round)
        answer.reason = REFUSE_BEGUN;
    else if (welcomedcount() + 1 >= ROLLBACK_PEERS)
        answer.reason = REFUSE_FULL;
    if ((answer.reason == REFUSE_FULL || answer.reason == REFUSE_BEGUN) &&
        welcomewatcher(link, answer.reason)) {
        roster(); // every machine sees who watches
        return;
    }
    if (answer.reason) {
        char reason[ONLINE_LINESIZE / 2];
        snprintf(reason, sizeof reason, REFUSALS_HOST[answer.reason], p.version, version);
        snprintf(line, sizeof line, "refused %s: %s", link.name, reason);
        send(link.peer, answer, true);
        enet_peer_disconnect_later(link.peer, GONE_LEFT);
        return;
    }
    // Numbered in joining order with the others, as the start deals the slots.
    distinctname(link);
    link.welcomed = true;
    int index = 1;
    for (CLink& l : links)
        if (l.welcomed) l.index = index++;
    answer.kind = PACKET_WELCOME;
    answer.peerindex = link.index;
    answer.machines = 1 + welcomedcount();
    send(link.peer, answer, true);
    roster();
}

// Sends the terms of a new round to every joiner: peer indexes in joining order and the
// human slots dealt among the machines.
void COnlineCore::offer() {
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
        encodeterms(offered, &p);
        send(l.peer, p, true);
    }
    roster(); // the slots as dealt
}

void COnlineCore::checkready() {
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

// Host: compares a checkpoint of its own with every joiner's that has come.
void COnlineCore::compare(uint32_t f) {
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

// Host: a machine of the match is gone, for the reason why. It is dropped at the first
// frame this machine lacks its controls for; the others get the controls before that they
// may lack, and the reason.
void COnlineCore::dropmachine(int index, uint32_t why) {
    if (!rollback || index < 1 || index >= terms.peers || rollback->dropped(index)) return;
    const uint32_t frame = static_cast<uint32_t>(logknown[index] + 1);
    CPacket p;
    p.kind = PACKET_DROP;
    p.dropped = index;
    p.frame = frame;
    p.reason = static_cast<int32_t>(why < PACKET_DROPWHYS ? why : GONE_LOST);
    p.count = static_cast<int32_t>(std::min<uint32_t>(frame, PACKET_DROPSEND));
    for (int32_t i = 0; i < p.count; i++)
        p.controls[i] = log[index][(frame - static_cast<uint32_t>(p.count - i)) % ROLLBACK_KEPT];
    for (CLink& l : links)
        if (l.welcomed || l.watchstarted) send(l.peer, p, true);
    enet_host_flush(enethost);
    droppedat[index] = frame;
    droppedwhy[index] = p.reason;
    rollback->drop(index, frame, p.controls, p.count);
    machines--;
    // The others may have stood waiting for it: their controls come on from now.
    for (uint32_t& t : progressat)
        t = enet_time_get();
    droppedline(index, static_cast<uint32_t>(p.reason), frame);
    roster(); // its round trip is gone
}

// Host: a machine that is heard but has sent no usable controls for ONLINE_UNUSABLEMS
// (garbage, or messages that carry nothing) holds the match up as much as a silent one,
// and is dropped the same way. Usable means taken by this machine's match, which waits
// for it like every other. Of those, the one whose controls stopped first: the others
// may only be waiting for it. The start gets the time of a silence.
void COnlineCore::dropunusable(uint32_t now) {
    CLink* worst = nullptr;
    for (CLink& l : links) {
        if (!l.welcomed || l.index < 1 || l.index >= terms.peers || rollback->dropped(l.index) ||
            between(now, progressat[l.index]) <= ONLINE_UNUSABLEMS)
            continue;
        if (progressknown[l.index] < terms.delay && between(now, begunat) <= ONLINE_DROPMS)
            continue;
        if (!worst || progressknown[l.index] < progressknown[worst->index]) worst = &l;
    }
    // One gone silent is left to the silence allowed.
    const auto heard = worst ? heardat.find(worst->peer) : heardat.end();
    if (heard == heardat.end() || between(now, heard->second) > ANSWERING_MS) return;
    ENetPeer* peer = worst->peer;
    ondisconnect(peer, GONE_UNUSABLE);
    enet_peer_disconnect(peer, GONE_UNUSABLE);
}

// Host: an input packet from a machine of the match, for this machine or another. It
// must be in the sender's own name, new, to a machine still in the match, and agree
// with every control the sender sent before; then it is logged and taken or passed on.
void COnlineCore::hostinput(CLink& link, const CPacket& p, const uint8_t* data, size_t size) {
    const int from = link.index;
    if (!admitinput(p, from, &link.lastsequence, &counts)) return;
    CInputMessage m;
    decodeinput(p.input, &m);
    const int32_t destination = p.input.to;
    if (destination >= terms.peers) {
        counts.unknown++;
        return;
    }
    const int64_t end = static_cast<int64_t>(m.first) + m.count;
    // A run that starts past a gap in the log is not honest: nobody lacks those frames.
    bool ok = end <= static_cast<int64_t>(rollback->frame()) + terms.delay + ROLLBACK_AHEAD &&
              (m.count == 0 || m.first <= logknown[from] + 1);
    // Passed on, it must be one its destination takes: that one has sent its controls up
    // to logknown[to] through here, so it runs at least that far less the delay; and
    // nobody holds more of its controls than went through here.
    if (destination != 0) {
        const int64_t horizon = logknown[destination] + 1 + ROLLBACK_AHEAD;
        ok = ok && end <= horizon && m.frame <= horizon && m.ack <= logknown[destination] &&
             m.advantage >= -ROLLBACK_AHEAD && m.advantage <= ROLLBACK_AHEAD;
    }
    CFrameControls* mine = log[from];
    for (int32_t i = 0; ok && i < m.count; i++) {
        const uint32_t f = m.first + static_cast<uint32_t>(i);
        if (m.inputs[i] & ~terms.owned[from]) ok = false;
        // Controls older than the log's ring were checked when they came.
        if (f <= logknown[from] && f + ROLLBACK_KEPT > logknown[from] &&
            mine[f % ROLLBACK_KEPT] != m.inputs[i])
            ok = false;
    }
    if (!ok) {
        counts.outofrange++;
        return;
    }
    // For this machine: what its match cannot take is not logged either, so that a
    // machine sending nothing usable shows no progress.
    if (destination == 0) {
        const uint32_t before = rollback->stats.dropped;
        rollback->receive(m);
        if (rollback->stats.dropped != before) {
            counts.outofrange++;
            return;
        }
    }
    for (int32_t i = 0; i < m.count; i++) {
        const uint32_t f = m.first + static_cast<uint32_t>(i);
        if (f == logknown[from] + 1) {
            mine[f % ROLLBACK_KEPT] = m.inputs[i];
            logknown[from]++;
        }
    }
    if (destination == 0) return;
    // The sender may not know yet that its destination was dropped.
    if (rollback->dropped(destination)) return;
    ENetPeer* to = peerof(destination);
    if (!to) return;
    sendbytes(to, data, size, false);
}

void COnlineCore::hostpacket(CLink& link, const CPacket& p, const uint8_t* data, size_t size) {
    if (p.kind == PACKET_HELLO) {
        onhello(link, p);
        return;
    }
    if (link.watching) {
        watcherpacket(link, p);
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
        snprintf(line, sizeof line, "refused %s: %s", link.name, p.why);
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

bool COnlineSession::host(const char* address, uint16_t port) {
    ENetAddress a;
    if (!impl->startandresolve(address, port, &a)) return false;
    impl->enethost = enet_host_create(&a, HOST_CONNECTIONS, CHANNELS, 0, 0);
    if (!impl->enethost) {
        // No address is every address of this machine: the port alone names it.
        if (address && *address)
            snprintf(impl->line, sizeof impl->line, "cannot listen on %s port %u", address,
                     static_cast<unsigned>(port));
        else
            snprintf(impl->line, sizeof impl->line,
                     "cannot listen on UDP port %u: is another program using it?",
                     static_cast<unsigned>(port));
        return false;
    }
    impl->enethost->duplicatePeers = HOST_PERADDRESS;
    // Machines looking for games find this one on its own port.
    impl->responder.reset(new CDiscoveryResponder(impl->enethost));
    impl->responder->fill = [this](CDiscoveryAnswer& answer) {
        const COnlineCore& s = *impl;
        if (s.state != ONLINE_WAITING && s.state != ONLINE_PLAYING) return false;
        answer.begun = s.state == ONLINE_PLAYING;
        answer.machines = s.machines;
        answer.slots = ROLLBACK_PEERS;
        printablecopy(s.version, answer.version, sizeof answer.version);
        if (ondiscovery) ondiscovery(answer);
        return true;
    };
    impl->ishost = true;
    impl->me = 0;
    impl->machines = 1;
    impl->state = ONLINE_WAITING;
    impl->buildroster(); // the host alone
    return true;
}

bool COnlineSession::start(const COnlineTerms& terms) {
    COnlineCore& s = *impl;
    if (!s.ishost || s.state != ONLINE_WAITING || s.round) {
        snprintf(s.line, sizeof s.line, "the match cannot start now");
        return false;
    }
    if (s.welcomedcount() == 0) {
        snprintf(s.line, sizeof s.line, "nobody has joined yet");
        return false;
    }
    s.offered = terms;
    s.offered.delay = std::max(0, std::min(terms.delay, 3));
    s.line[0] = '\0';
    s.offer();
    enet_host_flush(s.enethost);
    return true;
}

bool COnlineSession::decided() const {
    return impl->state == ONLINE_PLAYING && impl->rollback && impl->rollback->overconfirmed();
}

bool COnlineSession::resultsopened() const {
    return impl->resultsopen;
}

void COnlineSession::openresults() {
    COnlineCore& s = *impl;
    if (!s.ishost || s.state != ONLINE_PLAYING || s.resultsopen) return;
    s.resultsopen = true;
    CPacket p;
    p.kind = PACKET_RESULTS;
    for (CLink& l : s.links)
        if (l.welcomed || l.watchstarted) s.send(l.peer, p, true);
    enet_host_flush(s.enethost);
}

bool COnlineSession::again() {
    COnlineCore& s = *impl;
    if (!s.ishost || s.state != ONLINE_PLAYING) return false;
    CPacket p;
    p.kind = PACKET_AGAIN;
    for (CLink& l : s.links) {
        if (!l.welcomed && !l.watchstarted) continue;
        s.send(l.peer, p, true);
        l.ready = false;
        l.watchstarted = false; // started again at the next begin
    }
    s.state = ONLINE_WAITING;
    s.round = 0;
    s.resultsopen = false;
    s.line[0] = '\0';
    s.roster(); // the machines still here, numbered again
    enet_host_flush(s.enethost);
    return true;
}
