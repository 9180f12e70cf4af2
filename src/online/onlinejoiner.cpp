// An online session's joiner side: connecting to the host, taking its welcome or
// refusal, answering its terms, and the inputs, drops and end it passes on in the match.
#include "online/onlinecore.h"
#include "online/onlinesession.h"
#include "online/onlinewire.h"

#include <cstdio>

namespace {

// Inputs kept that overtook the go: a few frames of every other machine's.
const size_t EARLY_KEPT = 4 * ROLLBACK_PEERS;

const char* const REFUSALS_JOINER[] = {"", "its game version is not %s", "its match is full",
                                       "its match has begun"};

} // namespace

void COnlineCore::joinerpacket(const CPacket& p) {
    // The host's end of a match, for players and watchers alike: its results, and then
    // the same machines waiting for its start again.
    if (state == ONLINE_PLAYING && p.kind == PACKET_RESULTS) {
        resultsopen = true;
        return;
    }
    if (state == ONLINE_PLAYING && p.kind == PACKET_AGAIN) {
        state = ONLINE_WAITING;
        resultsopen = false;
        answered = false;
        beforego.clear();
        line[0] = '\0';
        return;
    }
    if (watchpacket(p)) return;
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
            takeroster(p);
            return;
        }
        if (p.kind == PACKET_START) {
            // Terms that do not hold were refused as malformed when they came.
            if (!decodeterms(p, &terms)) return;
            me = p.peerindex;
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
            const CPacketInput& in = p.input;
            if (in.to != me || in.from >= terms.peers) {
                counts.unknown++;
                return;
            }
            if (!admitinput(p, in.from, &heard[in.from], &counts)) return;
            CInputMessage m;
            decodeinput(in, &m);
            takeinput(m);
            return;
        }
        if (p.kind == PACKET_DROP) {
            if (p.dropped == me || p.dropped >= terms.peers) {
                counts.unknown++;
                return;
            }
            if (rollback->drop(p.dropped, p.frame, p.controls, p.count)) {
                machines--;
                droppedline(p.dropped, static_cast<uint32_t>(p.reason), p.frame);
            }
            return;
        }
        if (p.kind == PACKET_DESYNC) {
            outofstep(p.frame);
            return;
        }
        if (p.kind == PACKET_ROSTER) {
            takeroster(p); // names and round trips; a drop says when a machine left
            return;
        }
        break;
    default:
        return; // nothing is taken after the end
    }
    counts.unknown++;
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
