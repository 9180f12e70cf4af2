// Watchers of an online match: machines that came when every slot was taken or the
// match had begun. The host sends each the terms and then the confirmed frames, from
// frame 0, and never waits for one; a watcher simulates them in its own copy of the
// match a little behind the players, with its own rollback core fed nothing but
// confirmed controls, so it never has to go back.
#include "online/onlinecore.h"
#include "online/onlinesession.h"
#include "online/onlinewire.h"

#include <algorithm>
#include <cstdio>

namespace {

// Confirmed frames sent to a watcher ahead of what it says it holds: ten seconds.
const int64_t WATCH_WINDOW = 600;
// Frames packets sent to one watcher in one displayed frame at most: a watcher that
// came late catches up at eight times the match's pace.
const int WATCH_PACKETS = 8;
// A host gathers a few confirmed frames before it sends them, or waits this long, ms.
const int64_t WATCH_GATHER = 4;
const uint32_t WATCH_GATHERMS = 100;
// A watcher that holds no more frames for this long while some are on their way to it
// is too slow for the match, milliseconds: it is let go, never waited for.
const uint32_t WATCH_STALLMS = ONLINE_DROPMS;
// A watcher simulates one frame per displayed frame, and one more for every this many
// frames it holds beyond that, at most WATCH_CATCHUP in all.
const int64_t WATCH_BACKLOG = 16;
const int WATCH_CATCHUP = 8;

const char* const WATCH_WHY[] = {"", "", "every slot is taken", "the match has begun"};

} // namespace

bool COnlineCore::welcomewatcher(CLink& link, int why) {
    if (state != ONLINE_WAITING && state != ONLINE_PLAYING) return false;
    int watchers = 0;
    for (const CLink& l : links)
        watchers += l.watching ? 1 : 0;
    if (watchers >= std::min(self->maxwatchers, ONLINE_WATCHERS)) return false;
    distinctname(link);
    link.watching = true;
    CPacket p;
    p.kind = PACKET_WATCH;
    p.reason = why;
    send(link.peer, p, true);
    snprintf(line, sizeof line, "%s watches: %s", link.name, WATCH_WHY[why]);
    // A match under way is watched at once; one to come, at its begin.
    if (state == ONLINE_PLAYING) startwatcher(link);
    return true;
}

void COnlineCore::startwatcher(CLink& link) {
    CPacket p;
    p.kind = PACKET_WATCHSTART;
    p.round = 1;
    p.peerindex = 0;
    encodeterms(terms, &p);
    send(link.peer, p, true);
    // The names before the drops, so a drop is told by name.
    buildroster();
    rosterto(link);
    // The drops so far: the controls before each come with the frames.
    for (int q = 1; q < terms.peers; q++) {
        if (droppedat[q] < 0) continue;
        CPacket d;
        d.kind = PACKET_DROP;
        d.dropped = q;
        d.frame = static_cast<uint32_t>(droppedat[q]);
        d.reason = droppedwhy[q];
        d.count = 0;
        send(link.peer, d, true);
    }
    link.watchstarted = true;
    link.watchsent = link.watchheld = -1;
    link.watchgrewat = link.watchsentat = enet_time_get();
}

void COnlineCore::feedwatchers(uint32_t now) {
    const int64_t confirmed = rollback->confirmed();
    for (CLink& l : links) {
        if (!l.watching || !l.watchstarted) continue;
        if (l.watchsent > l.watchheld && between(now, l.watchgrewat) > WATCH_STALLMS) {
            l.watchstarted = false; // sent nothing more; the disconnection takes it away
            enet_peer_disconnect_later(l.peer, GONE_LOST);
            snprintf(line, sizeof line, "a watcher was let go: it fell behind the match");
            continue;
        }
        if (confirmed - l.watchsent < WATCH_GATHER && between(now, l.watchsentat) < WATCH_GATHERMS)
            continue;
        for (int n = 0; n < WATCH_PACKETS; n++) {
            const int64_t last = std::min(confirmed, l.watchheld + WATCH_WINDOW);
            if (last <= l.watchsent) break;
            CPacket p;
            p.kind = PACKET_FRAMES;
            p.frame = static_cast<uint32_t>(l.watchsent + 1);
            p.count =
                static_cast<int32_t>(std::min<int64_t>(last - l.watchsent, PACKET_FRAMESSEND));
            for (int32_t i = 0; i < p.count; i++)
                p.controls[i] = rollback->confirmedcontrols(p.frame + static_cast<uint32_t>(i));
            send(l.peer, p, true);
            l.watchsent += p.count;
            l.watchsentat = now;
        }
    }
}

void COnlineCore::watcherpacket(CLink& link, const CPacket& p) {
    // What it holds, from frame 0: more than before and no more than it was sent.
    if (p.kind == PACKET_WATCHED && link.watchstarted) {
        const int64_t held = static_cast<int64_t>(p.frame) - 1;
        if (held > link.watchsent) {
            counts.outofrange++;
        } else if (held > link.watchheld) {
            link.watchheld = held;
            link.watchgrewat = enet_time_get();
        }
        return;
    }
    if (state == ONLINE_ENDED) return;
    counts.unknown++;
}

bool COnlineCore::watchpacket(const CPacket& p) {
    if (state == ONLINE_CONNECTING && p.kind == PACKET_WATCH) {
        watching = true;
        me = 0;
        state = ONLINE_WAITING;
        watchreason = WATCH_WHY[p.reason];
        snprintf(line, sizeof line, "watching: %s", watchreason);
        return true;
    }
    if (!watching) return false;
    if (state == ONLINE_WAITING && p.kind == PACKET_WATCHSTART) {
        COnlineTerms offered;
        if (!decodeterms(p, &offered)) return true; // refused and counted by the parser
        char why[PACKET_WHYSIZE + 1] = "";
        if (self->acceptterms && !self->acceptterms(offered, why, sizeof why)) {
            enet_peer_disconnect_later(hostpeer, GONE_LEFT);
            char text[ONLINE_LINESIZE];
            snprintf(text, sizeof text, "cannot watch: %s", why);
            end(text);
            return true;
        }
        watched.clear();
        begin(offered);
        return true;
    }
    if (p.kind == PACKET_ROSTER) {
        // The names and round trips of the players; a drop says when a machine left.
        if (p.peerindex == PACKET_TOWATCHER) takeroster(p);
        return true;
    }
    if (state != ONLINE_PLAYING) {
        if (state != ONLINE_ENDED) counts.unknown++;
        return true;
    }
    if (p.kind == PACKET_FRAMES) {
        // Reliable and in order: anything but the next frames is not the host's.
        if (p.frame != watched.size()) {
            counts.unknown++;
            return true;
        }
        watched.insert(watched.end(), p.controls, p.controls + p.count);
        CPacket held;
        held.kind = PACKET_WATCHED;
        held.frame = static_cast<uint32_t>(watched.size());
        send(hostpeer, held, true);
        return true;
    }
    if (p.kind == PACKET_DROP) {
        if (p.dropped >= terms.peers || watchdrop[p.dropped] >= 0) {
            counts.unknown++;
            return true;
        }
        watchdrop[p.dropped] = p.frame;
        if (rollback->drop(p.dropped, p.frame, p.controls, p.count)) {
            machines--;
            droppedline(p.dropped, static_cast<uint32_t>(p.reason), p.frame);
        }
        return true;
    }
    counts.unknown++;
    return true;
}

int COnlineCore::watchstep() {
    CRollback& r = *rollback;
    const int64_t delay = terms.delay;
    // Frame f is simulated once the host's controls of f + delay have come: the host is
    // this core's own machine, whose controls count delay frames late.
    const int64_t ready = static_cast<int64_t>(watched.size()) - delay - r.frame();
    const int budget =
        ready <= 0 ? 0
                   : static_cast<int>(std::min<int64_t>(1 + ready / WATCH_BACKLOG, WATCH_CATCHUP));
    int simulated = 0;
    for (int n = 0; n < budget && state == ONLINE_PLAYING; n++) {
        const uint32_t f = r.frame();
        for (int q = 1; q < terms.peers; q++) {
            if (watchdrop[q] >= 0 && f >= watchdrop[q]) continue;
            CInputMessage m = {};
            m.from = q;
            m.frame = f;
            m.ack = -1;
            m.first = f;
            m.count = 1;
            m.inputs[0] = static_cast<CFrameControls>(watched[f] & terms.owned[q]);
            r.receive(m);
        }
        if (!r.advance(static_cast<CFrameControls>(watched[f + delay] & terms.owned[0]))) break;
        simulated++;
    }
    return simulated;
}
