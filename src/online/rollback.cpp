#include "online/rollback.h"

#include "modes/mode.h"
#include "player/player.h"

#include "core/bounce.h"
#include "core/settings.h"
#include "gfx/resources.h"
#include "match/checksum.h"
#include "match/framestep.h"

#include <algorithm>
#include <cmath>

// Time sync spreads the frames it gives up: at most one in this many displayed frames.
static const uint32_t WAIT_SPACING = 4;
// The most frames it gives up at one look; the rest wait for the next look.
static const int WAIT_MOST = ROLLBACK_RING / 2;

// The last known frame of a dropped peer: every frame from its drop on is known empty.
static const int64_t KNOWN_FOREVER = INT64_MAX / 4;

// Confirmed frames the record has room for from the start: ten minutes of match.
static const size_t CONFIRMED_ROOM = 10 * 60 * 60;

static size_t kept(uint32_t f) {
    return f % ROLLBACK_KEPT;
}

// The core simulating a frame now, for the sound player that reports to it.
static CRollback* soundsession = nullptr;

static void rollbacksound(FSOUND_SAMPLE* sample, int maker) {
    if (soundsession) soundsession->onsound(sample, maker);
}

CRollback::CRollback(int peers, int me, const CFrameControls* owned, int delay,
                     bool droppedtocomputer)
    : peers(std::max(1, std::min(peers, ROLLBACK_PEERS))), me(me), delay(std::max(0, delay)),
      tocomputer(droppedtocomputer) {
    for (int p = 0; p < ROLLBACK_PEERS; p++) {
        this->owned[p] =
            p < this->peers ? static_cast<CFrameControls>(owned[p] & FRAMECONTROLS_MASK) : 0;
        known[p] = -1;
        dropfrom[p] = -1;
        remoteframe[p] = 0;
        remoteadvantage[p] = 0;
        told[p] = false;
        aheadsum[p] = 0;
        aheadcount[p] = 0;
        for (int32_t& a : ahead[p])
            a = 0;
        theirack[p] = -1;
        for (int i = 0; i < ROLLBACK_KEPT; i++) {
            inputframe[p][i] = 0;
            inputs[p][i] = 0;
        }
        // Nobody has controls for the frames before the delay: they are empty everywhere.
        for (int f = 0; f < this->delay; f++)
            store(p, static_cast<uint32_t>(f), 0);
        theirack[p] = this->delay - 1;
    }
    for (uint64_t& s : sums)
        s = 0;
    for (CFrameControls& u : used)
        u = 0;
    confirmedlog.reserve(CONFIRMED_ROOM);
}

bool CRollback::hasinput(int p, uint32_t f) const {
    if (dropfrom[p] >= 0 && f >= dropfrom[p]) return true;
    return inputframe[p][kept(f)] == f + 1;
}

CFrameControls CRollback::input(int p, uint32_t f) const {
    if (dropfrom[p] >= 0 && f >= dropfrom[p]) return 0;
    return inputs[p][kept(f)];
}

bool CRollback::contradicts(int p, uint32_t f, CFrameControls c) const {
    // A known frame older than the ring has been overwritten: nothing is left to check.
    const int64_t lowest = static_cast<int64_t>(current) + delay + ROLLBACK_AHEAD - ROLLBACK_KEPT;
    if (f <= known[p] && f <= lowest && (dropfrom[p] < 0 || f < dropfrom[p])) return false;
    return hasinput(p, f) && input(p, f) != c;
}

CFrameControls CRollback::confirmedcontrols(uint32_t f) const {
    // Confirmed frames not told yet are still in the ring.
    return f < confirmedlog.size() ? confirmedlog[f] : used[kept(f)];
}

void CRollback::advanceknown(int p) {
    while (known[p] != KNOWN_FOREVER && hasinput(p, static_cast<uint32_t>(known[p] + 1))) {
        if (dropfrom[p] >= 0 && known[p] + 1 >= dropfrom[p])
            known[p] = KNOWN_FOREVER;
        else
            known[p]++;
    }
}

void CRollback::store(int p, uint32_t f, CFrameControls c) {
    if (dropfrom[p] >= 0 && f >= dropfrom[p]) return;
    inputframe[p][kept(f)] = f + 1;
    inputs[p][kept(f)] = static_cast<CFrameControls>(c & owned[p]);
    advanceknown(p);
}

CFrameControls CRollback::controlsfor(uint32_t f) const {
    CFrameControls c = 0;
    for (int p = 0; p < peers; p++) {
        if (hasinput(p, f)) {
            c = static_cast<CFrameControls>(c | input(p, f));
            continue;
        }
        // Predicted: the peer's last known controls before this frame held on. The search
        // ends at the last gapless frame at the latest, which is at most a ring behind.
        for (int64_t g = static_cast<int64_t>(f) - 1; g >= 0 && g >= known[p]; g--) {
            if (hasinput(p, static_cast<uint32_t>(g))) {
                c = static_cast<CFrameControls>(c | input(p, static_cast<uint32_t>(g)));
                break;
            }
        }
    }
    return c;
}

void CRollback::applydrops(uint32_t f) {
    for (int p = 0; p < peers; p++) {
        if (dropfrom[p] != f) continue;
        for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
            if (!slotcontrols(owned[p], slot)) continue;
            CPlayer* player = snapshotplayer(slot);
            if (!player) continue;
            if (tocomputer) {
                player->cpu = true;
                continue;
            }
            // The mode holds players by pointer; by slot its state survives the removal,
            // and a player removed comes back as none.
            CModeState state = {};
            if (currentmode) currentmode->savestate(state);
            removeplayer(player);
            if (currentmode) currentmode->loadstate(state);
        }
    }
}

void CRollback::simulate(uint32_t f) {
    const CFrameControls c = controlsfor(f);
    used[kept(f)] = c;
    insimulation = f;
    sounds.beginframe(f);
    // Sounds held from an earlier simulation of the frame are made again, or not.
    uint32_t left = 0;
    for (uint32_t i = 0; i < heldcount; i++)
        if (held[i].frame != f) held[left++] = held[i];
    heldcount = left;
    // The frame's sounds come through onsound, which lets the new ones through.
    outerplayer = soundplayer;
    soundsession = this;
    soundplayer = rollbacksound;
    applydrops(f);
    stepframe(c);
    soundplayer = outerplayer;
    soundsession = nullptr;
    insimulation = -1;
    sums[f % (2 * ROLLBACK_RING)] = matchchecksum();
    overs[f % (2 * ROLLBACK_RING)] = gameover;
}

int64_t CRollback::confirmed() const {
    int64_t c = static_cast<int64_t>(current) - 1;
    for (int p = 0; p < peers; p++)
        c = std::min(c, known[p]);
    if (redo >= 0) c = std::min(c, redo - 1);
    return c;
}

void CRollback::rollback() {
    const uint32_t from = static_cast<uint32_t>(redo);
    redo = -1;
    ring[from % ROLLBACK_RING].restore();
    for (uint32_t f = from; f < current; f++) {
        if (f != from) ring[f % ROLLBACK_RING].save();
        simulate(f);
    }
    const uint32_t depth = current - from;
    stats.rollbacks++;
    stats.resimulated += depth;
    stats.deepest = std::max(stats.deepest, depth);
}

void CRollback::report() {
    const int64_t last = confirmed();
    while (reported < last) {
        reported++;
        const uint32_t f = static_cast<uint32_t>(reported);
        confirmedlog.push_back(used[kept(f)]);
        if (overs[f % (2 * ROLLBACK_RING)]) decided = true;
        if (onconfirmed) onconfirmed(f, sums[f % (2 * ROLLBACK_RING)]);
    }
}

void CRollback::onsound(FSOUND_SAMPLE* sample, int maker) {
    if (insimulation < 0) return;
    const uint32_t f = static_cast<uint32_t>(insimulation);
    for (int p = 0; maker >= 0 && p < peers; p++) {
        if (p == me || !slotcontrols(owned[p], maker) || dropfrom[p] >= 0 || hasinput(p, f))
            continue;
        // Controls that take longer to come than a sound may wait: heard on the guess.
        if (f - known[p] > ROLLBACK_SOUNDHOLD || heldcount == ROLLBACK_HELDSOUNDS) break;
        held[heldcount++] = {f, sample, maker, p};
        return;
    }
    handsound(sample, maker);
}

void CRollback::handsound(FSOUND_SAMPLE* sample, int maker) {
    const CSoundVerdict v = sounds.take(sample, maker, current);
    if (v == SOUND_LATE)
        stats.latesounds++;
    else if (v == SOUND_NEW && outerplayer)
        outerplayer(sample, maker);
}

void CRollback::releasesounds() {
    uint32_t left = 0;
    int64_t begun = -1; // the frame the ledger was last told of
    for (uint32_t i = 0; i < heldcount; i++) {
        const CHeldSound h = held[i];
        if (!hasinput(h.peer, h.frame) && dropfrom[h.peer] < 0 &&
            current - h.frame < ROLLBACK_SOUNDHOLD) {
            held[left++] = h;
            continue;
        }
        // The frame was not simulated again since: the guess of the maker's controls
        // was right, or is the best there is by now, and the sound stands.
        if (begun != h.frame) sounds.beginframe(h.frame);
        begun = h.frame;
        insimulation = h.frame;
        handsound(h.sample, h.maker);
        insimulation = -1;
    }
    heldcount = left;
}

bool CRollback::advance(CFrameControls local) {
    if (redo >= 0 && redo < static_cast<int64_t>(current)) rollback();
    redo = -1;
    releasesounds();
    int64_t oldest = static_cast<int64_t>(current);
    for (int p = 0; p < peers; p++)
        oldest = std::min(oldest, known[p]);
    // A late input may send the match back to the first frame not yet confirmed: its
    // state must still be in the ring after this frame's save.
    if (static_cast<int64_t>(current) - oldest > ROLLBACK_RING) {
        stats.stalls++;
        return false;
    }
    store(me, current + static_cast<uint32_t>(delay), local);
    ring[current % ROLLBACK_RING].save();
    simulate(current);
    current++;
    report();
    return true;
}

double CRollback::averageahead(int p) const {
    const uint32_t n = std::min<uint32_t>(aheadcount[p], ROLLBACK_SYNCFRAMES);
    return n ? static_cast<double>(aheadsum[p]) / n : 0.0;
}

bool CRollback::shouldwait() {
    ticks++;
    for (int p = 0; p < peers; p++) {
        if (p == me || !told[p]) continue;
        int32_t& slot = ahead[p][aheadcount[p] % ROLLBACK_SYNCFRAMES];
        if (aheadcount[p] >= ROLLBACK_SYNCFRAMES) aheadsum[p] -= slot;
        slot = static_cast<int32_t>(current - remoteframe[p]);
        aheadsum[p] += slot;
        aheadcount[p]++;
    }
    if (pendingwaits == 0 && ticks >= nextcheck) {
        // Both sides see each other through the same delay: half the difference of the
        // two views is how far this peer really runs ahead. The one furthest behind
        // decides; a fraction of a frame is not worth a wait.
        double most = 0.0;
        for (int p = 0; p < peers; p++) {
            if (p == me || dropfrom[p] >= 0 || aheadcount[p] < ROLLBACK_SYNCFRAMES) continue;
            most = std::max(most, (averageahead(p) - remoteadvantage[p]) / 2.0);
        }
        pendingwaits = std::min(static_cast<int>(most + 0.4), WAIT_MOST);
        // The other side's average shows the waits only a second and a trip later.
        if (pendingwaits)
            nextcheck = ticks + pendingwaits * WAIT_SPACING + ROLLBACK_SYNCFRAMES + ROLLBACK_RING;
    }
    if (pendingwaits == 0 || ticks - lastwait < WAIT_SPACING) return false;
    pendingwaits--;
    lastwait = ticks;
    stats.waits++;
    // This peer's frame stands while the others go on: every view it kept of them is a
    // frame less ahead from now on.
    for (int p = 0; p < peers; p++) {
        const uint32_t n = std::min<uint32_t>(aheadcount[p], ROLLBACK_SYNCFRAMES);
        for (uint32_t i = 0; i < n; i++)
            ahead[p][i]--;
        aheadsum[p] -= n;
    }
    return true;
}

CInputMessage CRollback::message(int to) const {
    CInputMessage m = {};
    m.from = me;
    m.frame = current;
    const int t = to >= 0 && to < peers ? to : me;
    m.advantage = static_cast<int32_t>(std::lround(averageahead(t)));
    m.ack = static_cast<int32_t>(known[t]);
    // Controls older than the ring of kept ones cannot be lacking: see ROLLBACK_KEPT.
    const int64_t last = known[me];
    const int64_t first = std::max<int64_t>(theirack[t] + 1, last - ROLLBACK_KEPT + 1);
    const int64_t count = std::min<int64_t>(std::max<int64_t>(last - first + 1, 0), ROLLBACK_SEND);
    m.first = static_cast<uint32_t>(first);
    m.count = static_cast<int32_t>(count);
    for (int64_t i = 0; i < count; i++)
        m.inputs[i] = input(me, static_cast<uint32_t>(first + i));
    return m;
}

void CRollback::receive(const CInputMessage& m) {
    const int p = m.from;
    // The whole message is checked before any of it is used.
    const int64_t end = static_cast<int64_t>(m.first) + m.count;
    // An honest peer runs at most ROLLBACK_AHEAD past this one, and sees this one no
    // further ahead or behind.
    const int64_t horizon = static_cast<int64_t>(current) + delay + ROLLBACK_AHEAD;
    bool ok = p >= 0 && p < peers && p != me && m.count >= 0 && m.count <= ROLLBACK_SEND &&
              end <= horizon && m.frame <= horizon && m.ack <= static_cast<int64_t>(known[me]) &&
              m.advantage >= -ROLLBACK_AHEAD && m.advantage <= ROLLBACK_AHEAD;
    for (int32_t i = 0; ok && i < m.count; i++) {
        const uint32_t f = m.first + static_cast<uint32_t>(i);
        // Bits of another peer's slots, or a change to controls already known.
        if (m.inputs[i] & ~owned[p]) ok = false;
        if (contradicts(p, f, m.inputs[i])) ok = false;
    }
    if (!ok) {
        stats.dropped++;
        return;
    }
    if (m.frame >= remoteframe[p] || !told[p]) {
        told[p] = true;
        remoteframe[p] = m.frame;
        remoteadvantage[p] = m.advantage;
    }
    theirack[p] = std::max<int64_t>(theirack[p], m.ack);
    for (int32_t i = 0; i < m.count; i++) {
        const uint32_t f = m.first + static_cast<uint32_t>(i);
        if (f <= known[p] || hasinput(p, f)) continue;
        store(p, f, m.inputs[i]);
        // Already simulated with a guess that turned out wrong: go back to it.
        if (f < current && (used[kept(f)] & owned[p]) != m.inputs[i])
            if (redo < 0 || f < redo) redo = f;
    }
}

bool CRollback::drop(int p, uint32_t frame, const CFrameControls* controls, int count) {
    if (p < 0 || p >= peers || p == me || dropfrom[p] >= 0) return false;
    count = std::max(0, std::min<int>(count, static_cast<int>(frame)));
    for (int i = 0; i < count; i++) {
        const uint32_t f = frame - static_cast<uint32_t>(count - i);
        if ((controls[i] & ~owned[p]) || contradicts(p, f, controls[i])) {
            stats.dropped++;
            continue;
        }
        if (f <= known[p] || hasinput(p, f)) continue;
        store(p, f, controls[i]);
        if (f < current && (used[kept(f)] & owned[p]) != controls[i])
            if (redo < 0 || f < redo) redo = f;
    }
    // Controls this peer guessed for the frames from the drop are void, and the drop
    // itself happens at the start of its frame.
    dropfrom[p] = frame;
    if (frame < current && (redo < 0 || frame < redo)) redo = frame;
    for (uint32_t& held : inputframe[p])
        if (held > frame) held = 0;
    advanceknown(p);
    return true;
}
