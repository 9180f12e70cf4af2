#pragma once
// One machine's part in an online match of two to four machines over ENet. The host
// listens and every joiner connects to it alone; the host passes each machine's
// controls on to the others, so it also sees that nobody sends in another's name.
//
// Before the match: a joiner says hello with its game version and its player's name;
// the host welcomes it (or refuses it, with a line on both sides) and it waits. The host
// tells every joiner the roster: each machine's name, slots and round trip, and the
// level, mode and limit it has chosen, whenever that changes and every second. The host's start
// sends the terms of the match (settings, level, seed, slots, input delay) to every joiner; each
// checks it holds the same level bytes, and the match begins on all machines together.
//
// During the match every displayed frame calls step(): it takes what arrived, lets the
// rollback core go back and simulate again if a late input differed, advances one frame
// with the local controls (or waits one out when this machine runs ahead), and sends.
// Confirmed checksums are compared every second. A machine that stops answering is
// waited for: the match stands still once the rollback can go no further, every machine
// can tell whom it waits for (waitingfor), and the match goes on by itself when that one
// is heard again. Silent for ONLINE_LOSTMS, its connection is lost: it is dropped at one
// frame on every machine, as is one that answers without usable controls for 1 s or
// says goodbye; the host gone ends the match.
//
// A host told to take watchers (maxwatchers) takes a machine that comes when every slot
// is taken or the match has begun as a watcher: it is sent the terms and the confirmed
// frames, and the match never waits for it. A host answers machines looking for games on
// the local network on its own port (online/onlinediscovery.h).

#include "demo/demo.h"
#include "net/discovery.h"
#include "net/packet.h"
#include "online/onlinediscovery.h"
#include "online/onlinestate.h"
#include "online/onlineterms.h"
#include "online/rollback.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class COnlineCore;

class COnlineSession {
  public:
    COnlineSession();
    ~COnlineSession();
    COnlineSession(const COnlineSession&) = delete;
    COnlineSession& operator=(const COnlineSession&) = delete;

    // The game version said at hello and checked by the host; tests set another.
    const char* version = DEMO_GAMEVERSION;
    // Host: the watchers it takes at most, machines that come when every slot is taken
    // or the match has begun (at most ONLINE_WATCHERS). With none they are refused, as
    // every session refuses them unless told otherwise; the game takes ONLINE_WATCHERS.
    int maxwatchers = 0;
    // This machine's player's name: said at hello by a joiner, listed first by the host.
    // Set before host() or join(); a host's change before the match reaches the others,
    // a joiner's does not. Filtered as every name is ("player" when nothing is left).
    void setname(const char* name);
    // Host: what it has chosen for the next match, for the roster; a change is told to
    // every joiner at once. The level is its file name (cut to PACKET_LEVELSHOWN bytes).
    void setchoice(int players, int computers, int mode, int limit, const char* level);

    // Listens on address:port (null or "": every address of this machine; port 0: the
    // system picks one); false with line() set.
    bool host(const char* address, uint16_t port);
    // Connects to a host; false with line() set when that cannot even begin.
    bool join(const char* address, uint16_t port);
    // Handles what has arrived, waiting up to timeoutms for the first event. Before the
    // match this is the whole work, every frame: a machine that goes ONLINE_LOSTMS
    // without it is silent to the others and dropped. step() calls it itself.
    void service(uint32_t timeoutms);

    COnlineState state() const;
    bool hosting() const;
    uint16_t port() const; // the port listened on (host)
    int machines() const;  // machines in the session now, this one included
    int me() const;        // this machine's peer index (host 0), valid once welcomed
    // This machine watches: it came when every slot was taken or the match had begun.
    // Its step() simulates the confirmed frames the host sends, a little behind the
    // players, and sends nothing the match waits for.
    bool watching() const;
    const char* watchreason() const; // why it watches ("every slot is taken"), "" if it plays
    int watchers() const;            // host: the watchers connected now
    // What happened last, in names and plain words, for the screen and the log: a
    // refusal, a machine gone, the reason the match ended, "" while nothing did.
    const char* line() const;
    // The frame of the match that line() is about (a drop, the match out of step), for
    // the log alone; -1 when it is about none.
    int64_t lineframe() const;
    // Who is in the session, the same on every machine: the host's own, or the last the
    // host told this joiner (no machines before the first). In the match it lists every
    // peer of the match, those gone with the round trip PACKET_NOPING.
    const CRoster& roster() const;
    // The name of a peer of the session or its match, for every line about it: its name
    // in the roster, or "machine N" (N = index + 1) while the roster names nobody there.
    const char* machinename(int index) const;
    // This machine's name: as set, or as the host's roster lists it once one came (the
    // host tells apart two machines of one name: "root", "root 2").
    const char* myname() const;

    // Host, waiting, with at least one joiner: starts the match on every machine with
    // these terms (peers and owned are filled in from the machines joined). False with
    // line() set when there is nobody to play with.
    bool start(const COnlineTerms& terms);
    // Joiner: asked once the host's terms arrive, before the match begins; false (with
    // the reason in why) refuses them, for instance when the level differs. why is a
    // phrase about the other side that follows both "the host refused: " and "refused
    // NAME: " ("its level maps/x.map differs from this one"); printable, at most
    // PACKET_WHYSIZE bytes go to the host. Null accepts every terms.
    bool (*acceptterms)(const COnlineTerms& terms, char* why, size_t whysize) = nullptr;
    // The terms of the running match.
    const COnlineTerms& terms() const;

    // One displayed frame of the running match with this machine's controls (already
    // moved to its own slots). Returns the frames simulated for it: 1 normally, 0 when
    // the frame was waited out or stalled. The state may change to ONLINE_ENDED.
    int step(CFrameControls local);
    // The running match's wait: while it stands still, the peer index of the machine not
    // heard from, or whose controls have not come, for more than ONLINE_WAITSHOWMS (on a
    // joiner, the host when it is not heard), with the milliseconds in ms; -1 (ms 0)
    // while nobody is waited for.
    int waitingfor(uint32_t* ms) const;
    // The rollback core of the running or ended match (stats, confirmed frames); before
    // any match, an idle one.
    const CRollback& rollback() const;
    // This machine leaves the match (ESC, a closed window): the others are told.
    void leave();

    // Whether the running match is decided (its game over) on a confirmed frame: every
    // machine then shows the same result.
    bool decided() const;
    // Host, the match decided: its results screen opens, and every joiner is told.
    void openresults();
    // Joiner: the host's results have opened (until the host plays again or leaves).
    bool resultsopened() const;
    // Host, after its results: the match is over and the session waits again with the
    // machines still in it, for start(); every joiner is told and takes that start as it
    // takes any. Sequence numbers run on across the session's matches. False (nothing
    // done) when no match is running.
    bool again();

    // Told every confirmed frame once, in order, with the checksum after it.
    std::function<void(uint32_t frame, uint64_t checksum)> onconfirmed;
    // The test bed's broken machine: when set, changes every input packet this machine
    // sends in the match just before it goes. Null in the game.
    std::function<void(CPacket& packet)> spoilinput;

    // Host: fills the name, level and mode of an answer to a machine looking for games on
    // the local network; the session fills in the rest. Null answers with none of them.
    std::function<void(CDiscoveryAnswer& answer)> ondiscovery;
    // Host: what became of the discovery datagrams received so far.
    CDiscoveryCounts discoverycounts() const;

    // Packets dropped so far, by cause.
    const CPacketCounts& counts() const;

    // Every confirmed frame's controls so far, and the frame a desync was found at
    // (-1 for none): what the out-of-step demo is written from.
    std::vector<CFrameControls> confirmedcontrols() const;
    int64_t desyncframe() const;

  private:
    std::unique_ptr<COnlineCore> impl; // what the session is made of: online/onlinecore.h
};
