// An online session's roster: who is in it and what the host has chosen, built and sent
// by the host, taken by every joiner, and the names every line about a machine uses.
#include "online/onlinecore.h"
#include "online/onlinesession.h"

#include "core/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The roster as it stands: before the match every machine welcomed in joining order with
// the slots the start would deal it now; in the match every peer of the match.
void COnlineCore::buildroster() {
    lobby = choice; // the host's choice, which lists nobody
    const uint32_t now = enet_time_get();
    CFrameControls owned[ROLLBACK_PEERS] = {};
    if (state == ONLINE_PLAYING || round) {
        // The peers and slots of the match, or of the one offered.
        const COnlineTerms& t = state == ONLINE_PLAYING ? terms : offered;
        lobby.machines = t.peers;
        for (int p = 0; p < ROLLBACK_PEERS; p++)
            owned[p] = t.owned[p];
    } else {
        lobby.machines = 1 + welcomedcount();
        CMatchSettings header;
        header.numplayers = choice.players;
        header.numcpus = choice.computers;
        dealslots(header, lobby.machines, owned);
    }
    // The names of the match's peers stay once it runs, those gone too.
    if (state != ONLINE_PLAYING) {
        for (int p = 0; p < ROLLBACK_PEERS; p++)
            names[p][0] = '\0';
        for (const CLink& l : links)
            if (l.welcomed && l.index > 0 && l.index < ROLLBACK_PEERS)
                memcpy(names[l.index], l.name, sizeof l.name);
    }
    memcpy(names[0], myname, sizeof myname);
    for (int p = 0; p < lobby.machines && p < ROLLBACK_PEERS; p++) {
        memcpy(lobby.names[p], names[p], sizeof names[p]);
        for (int slot = 0; slot < PLAYER_SLOTS; slot++)
            if (slotcontrols(owned[p], slot)) lobby.slots[p] |= static_cast<uint8_t>(1 << slot);
        const ENetPeer* peer = p == 0 ? nullptr : peerof(p);
        const bool gone =
            p > 0 && (!peer || (rollback && state == ONLINE_PLAYING && rollback->dropped(p)));
        lobby.pings[p] =
            p == 0 ? 0
            : gone
                ? PACKET_NOPING
                : static_cast<uint16_t>(std::min<uint32_t>(peer->roundTripTime, PACKET_NOPING - 1));
    }
    // The watchers, in the order they came; the host has taken no more than a roster lists.
    lobby.watchers = 0;
    for (const CLink& l : links) {
        if (!l.watching || lobby.watchers >= PACKET_WATCHERS) continue;
        const int w = lobby.watchers++;
        memcpy(lobby.watchernames[w], l.name, sizeof l.name);
        lobby.watcherpings[w] =
            static_cast<uint16_t>(std::min<uint32_t>(l.peer->roundTripTime, PACKET_NOPING - 1));
    }
    lobby.mywatcher = PACKET_NOWATCHER;
    rosterat = now;
}

void COnlineCore::roster() {
    if (state != ONLINE_PLAYING) machines = 1 + welcomedcount();
    if (state == ONLINE_WAITING && !round) {
        int index = 1;
        for (CLink& l : links)
            if (l.welcomed) l.index = index++;
    }
    buildroster();
    CPacket p;
    p.kind = PACKET_ROSTER;
    p.roster = lobby;
    p.machines = lobby.machines;
    for (CLink& l : links) {
        if (l.watching) {
            rosterto(l);
            continue;
        }
        if (!l.welcomed || (state == ONLINE_PLAYING && rollback && rollback->dropped(l.index)))
            continue;
        p.peerindex = l.index;
        send(l.peer, p, true);
    }
}

void COnlineCore::rosterto(CLink& watcher) {
    CPacket p;
    p.kind = PACKET_ROSTER;
    p.roster = lobby;
    p.machines = lobby.machines;
    p.peerindex = PACKET_TOWATCHER;
    // Its own line among the watchers listed.
    int w = 0;
    for (const CLink& l : links) {
        if (&l == &watcher) break;
        w += l.watching ? 1 : 0;
    }
    if (w >= lobby.watchers) return; // not listed yet: the next roster lists it
    p.roster.mywatcher = w;
    if (p.machines >= 2) send(watcher.peer, p, true);
}

void COnlineCore::distinctname(CLink& link) {
    auto taken = [&](const char* name) {
        if (strcmp(name, myname) == 0) return true;
        for (const CLink& l : links)
            if (&l != &link && (l.welcomed || l.watching) && strcmp(l.name, name) == 0) return true;
        // The match's peers keep their names once they are gone.
        for (int p = 1; state == ONLINE_PLAYING && p < terms.peers && p < ROLLBACK_PEERS; p++)
            if (strcmp(names[p], name) == 0) return true;
        return false;
    };
    if (!taken(link.name)) return;
    char base[PLAYERNAME_SIZE + 1];
    memcpy(base, link.name, sizeof base);
    // The session holds a few machines; the numbers never run out before the names do.
    for (int n = 2; n < 100; n++) {
        char suffix[4];
        snprintf(suffix, sizeof suffix, " %d", n);
        // The name shortened to leave room for the number, without a blank before it.
        size_t keep = std::min(strlen(base), PLAYERNAME_SIZE - strlen(suffix));
        while (keep > 0 && base[keep - 1] == ' ')
            keep--;
        char name[PLAYERNAME_SIZE + 1];
        snprintf(name, sizeof name, "%.*s%s", static_cast<int>(keep), base, suffix);
        if (!taken(name)) {
            memcpy(link.name, name, sizeof name);
            return;
        }
    }
}

// Joiner: the host's roster, its names filtered as every name that arrives is. Before
// the match it also says where this machine stands; in the match only the names and
// round trips of the match's peers change.
void COnlineCore::takeroster(const CPacket& p) {
    const CRoster& r = p.roster;
    if ((p.peerindex == PACKET_TOWATCHER) != watching) {
        counts.unknown++; // a roster meant for a watcher reaches only a watcher
        return;
    }
    if (r.mode < 0 || r.mode >= NUM_GAMEMODES ||
        (state == ONLINE_PLAYING && r.machines != terms.peers)) {
        counts.outofrange++;
        return;
    }
    lobby = r;
    for (int i = 0; i < r.machines; i++)
        if (filtername(r.names[i], sizeof r.names[i], lobby.names[i]) == 0)
            strcpy(lobby.names[i], "player");
    for (int i = 0; i < r.watchers; i++)
        if (filtername(r.watchernames[i], sizeof r.watchernames[i], lobby.watchernames[i]) == 0)
            strcpy(lobby.watchernames[i], "watcher");
    if (state == ONLINE_WAITING && !watching) {
        machines = r.machines;
        me = p.peerindex;
    }
    // This machine's name as the host lists it: told apart from another of the same.
    const char* listed =
        watching
            ? (lobby.mywatcher < lobby.watchers ? lobby.watchernames[lobby.mywatcher] : nullptr)
            : (me > 0 && me < lobby.machines ? lobby.names[me] : nullptr);
    if (listed) memcpy(myname, listed, sizeof myname);
}

const char* COnlineCore::nameof(int index) const {
    if (index >= 0 && index < lobby.machines && index < ROLLBACK_PEERS && lobby.names[index][0])
        return lobby.names[index];
    if (ishost && index == 0) return myname;
    static char fallback[ROLLBACK_PEERS][16]; // "machine N", written once each
    const int i = std::max(0, std::min(index, ROLLBACK_PEERS - 1));
    snprintf(fallback[i], sizeof fallback[i], "machine %c", static_cast<char>('1' + i));
    return fallback[i];
}

void COnlineSession::setname(const char* name) {
    COnlineCore& s = *impl;
    char filtered[PLAYERNAME_SIZE + 1];
    if (!name || filtername(name, strlen(name), filtered) == 0) strcpy(filtered, "player");
    if (strcmp(filtered, s.myname) == 0) return;
    memcpy(s.myname, filtered, sizeof filtered);
    // The host's new name reaches the others before the match; a joiner's was said.
    if (s.ishost && s.state == ONLINE_WAITING) s.roster();
}

void COnlineSession::setchoice(int players, int computers, int mode, int limit, const char* level) {
    COnlineCore& s = *impl;
    CRoster c = s.choice;
    c.players = std::max(2, std::min(players, PLAYER_SLOTS));
    c.computers = std::max(0, std::min(computers, c.players));
    c.mode = std::max(0, std::min(mode, NUM_GAMEMODES - 1));
    c.limit = std::max(0, limit);
    snprintf(c.level, sizeof c.level, "%s", level ? level : "");
    // Printable only, as the roster carries it.
    for (char* k = c.level; *k; k++)
        if (*k < ' ' || *k > '~') *k = '?';
    const bool changed = c.players != s.choice.players || c.computers != s.choice.computers ||
                         c.mode != s.choice.mode || c.limit != s.choice.limit ||
                         strcmp(c.level, s.choice.level) != 0;
    s.choice = c;
    if (!changed || !s.ishost) return;
    if (s.state == ONLINE_WAITING)
        s.roster();
    else
        s.buildroster();
}

const CRoster& COnlineSession::roster() const {
    return impl->lobby;
}

const char* COnlineSession::myname() const {
    return impl->myname;
}

const char* COnlineSession::machinename(int index) const {
    return impl->nameof(index);
}

int64_t COnlineSession::lineframe() const {
    return impl->lineframe;
}
