#pragma once
// Rollback for a match played across machines, without any transport: each machine
// (peer) owns some player slots and feeds its own controls every frame; the controls of
// the other peers arrive late in messages. Missing remote controls are predicted (the
// last known ones held on); when a late one differs from what was used, the match goes
// back to the saved state of that frame and simulates again up to the present. Sounds
// already heard are not heard again; new ones are, when they are not too late.
// A frame is confirmed once every peer's controls up to it are known and have been used.
// A peer that leaves is dropped at a frame: from there its controls are known empty, and
// its players become computer players or leave, as an event at the start of that frame.

#include "gfx/resources.h"
#include "match/controls.h"
#include "match/snapshot.h"
#include "net/packet.h"
#include "online/soundledger.h"

#include <cstdint>
#include <functional>
#include <vector>

#define ROLLBACK_PEERS 4 // machines in one match at most
// Saved states: how far a peer may run past the last confirmed frame. Half a second
// covers the worst link played on, 300 ms round trip between two joiners through the
// host plus its jitter and a lost message or two.
#define ROLLBACK_RING 32
// Controls in one message at most: a round trip's worth between two joiners, since a
// peer sends every control the other has not acknowledged yet.
#define ROLLBACK_SEND 64
// The packets carry what the rollback sends and drops as it is.
static_assert(ROLLBACK_PEERS == PACKET_PEERS, "a packet names every peer");
static_assert(ROLLBACK_SEND == PACKET_INPUTS, "an input packet carries a whole message");
static_assert(PACKET_CONTROLMASK == FRAMECONTROLS_MASK, "a packet carries every control bit");
static_assert(sizeof(CFrameControls) == sizeof(uint16_t), "controls travel as 16 bits");
// A drop carries the controls the others may lack: a peer runs at most a ring past what
// it knows of the others, so nobody lacks more than two rings and the delays of the
// dropped machine's frames.
static_assert(PACKET_DROPSEND >= 2 * ROLLBACK_RING + 2 * 3, "a drop covers what may be lacking");
// How far past its own frame a peer accepts remote controls: an honest peer runs at most
// a ring and its delays past this one.
#define ROLLBACK_AHEAD (2 * ROLLBACK_RING)
// Frames of controls kept per peer, from the oldest one a message may still have to carry
// (two rings and the delays behind) to the farthest one accepted ahead; a power of two.
#define ROLLBACK_KEPT 128
static_assert(ROLLBACK_KEPT >= 2 * ROLLBACK_RING + 2 * 3 + 1 + ROLLBACK_AHEAD - ROLLBACK_RING,
              "the kept controls reach from what a message carries to what is accepted");
// Frames over which the time sync averages how far this peer runs ahead of another:
// about a second, so that a link's jitter does not make it wait.
#define ROLLBACK_SYNCFRAMES 60

// Sounds held at once for their maker's controls: a few frames' worth of every player's.
#define ROLLBACK_HELDSOUNDS 64
// Frames (about 130 ms) a sound made on a guess of its maker's controls waits for them:
// a guess of a jump that never was is not heard, and one right is heard a little late.
#define ROLLBACK_SOUNDHOLD 8
static_assert(ROLLBACK_SOUNDHOLD < ROLLBACK_SOUNDLATE, "a held sound is still in time");

// One peer's controls for a run of frames, and what it knows of the receiver: the
// transport carries these as they are.
struct CInputMessage {
    int32_t from;      // the sender's peer index
    uint32_t frame;    // the sender's next frame to simulate
    int32_t advantage; // how many frames the sender is ahead of the receiver, as it sees it
    int32_t ack;       // the receiver's controls the sender holds without a gap, up to here
    uint32_t first;    // the frame of inputs[0]
    int32_t count;     // 0..ROLLBACK_SEND
    CFrameControls inputs[ROLLBACK_SEND];
};

struct CRollbackStats {
    uint32_t rollbacks = 0;   // times the match went back
    uint64_t resimulated = 0; // frames simulated again, all rollbacks together
    uint32_t deepest = 0;     // the most frames one rollback simulated again
    uint32_t stalls = 0;      // advances refused: too far past the last confirmed frame
    uint32_t waits = 0;       // frames given up to let slower peers catch up
    uint32_t dropped = 0;     // messages or controls refused: malformed, foreign, out of range
    uint32_t latesounds = 0;  // sounds first made too late to be played
};

class CRollback {
  public:
    // peers machines, this one being me; owned[p] the control bits of peer p's slots;
    // delay frames between reading local controls and the frame they count for; a
    // dropped peer's players become computer players (droppedtocomputer) or leave.
    CRollback(int peers, int me, const CFrameControls* owned, int delay,
              bool droppedtocomputer = true);

    // Steps the running match one frame with the local controls read now, going back
    // first if a late remote input differed. False (a stall, nothing simulated, the
    // controls not taken) when the match is ROLLBACK_RING frames past the confirmed one.
    bool advance(CFrameControls local);
    // Time sync, called once every displayed frame: true when this peer runs ahead of
    // another by a frame or more on average and has not waited lately; the caller then
    // skips this frame's advance (counted as a wait).
    bool shouldwait();

    // What to send peer to now: every local input it lacks, at most ROLLBACK_SEND.
    CInputMessage message(int to) const;
    // Takes a peer's message; a malformed or foreign one, or controls that contradict
    // ones already known, are dropped and counted.
    void receive(const CInputMessage& m);
    // Remote peer p left at frame: its controls of the count frames before frame are
    // taken (those not known yet), and from frame on its controls are empty for good; at
    // the start of frame, each time it is simulated, p's players become computer players
    // or leave the match. Frames simulated from there are simulated again. Controls that
    // contradict known ones, or bits of another's slots, are counted as dropped and not
    // taken; false (nothing done) for a peer that is no remote peer or was dropped already.
    bool drop(int p, uint32_t frame, const CFrameControls* controls, int count);
    bool dropped(int p) const { return p >= 0 && p < peers && dropfrom[p] >= 0; }

    uint32_t frame() const { return current; } // the next frame to simulate
    // Takes a sound the frame being simulated makes, of the player in slot maker (-1 for
    // none): played when the ledger finds it new (online/soundledger.h). A sound of a
    // remote player made on a guess of its controls waits for them, when they may come
    // within ROLLBACK_SOUNDHOLD frames: forgotten if the frame is simulated again
    // meanwhile (that simulation makes it again or not), else played when they come or
    // the time is up.
    void onsound(FSOUND_SAMPLE* sample, int maker);

    // The frame being simulated right now, first time or again, or whose held sound is
    // being played; -1 outside both.
    int64_t simulating() const { return insimulation; }
    // The last frame of peer p's controls held without a gap; -1 for none yet.
    int64_t knownfrom(int p) const { return p >= 0 && p < peers ? known[p] : -1; }
    // The last frame simulated with every peer's true controls; -1 for none yet.
    int64_t confirmed() const;
    // The controls of a confirmed frame as they were simulated.
    CFrameControls confirmedcontrols(uint32_t f) const;
    // Whether the match was decided (gameover) after a confirmed frame: every machine
    // sees the same result from then on.
    bool overconfirmed() const { return decided; }

    // Told every confirmed frame once, in order, with the checksum after it.
    std::function<void(uint32_t frame, uint64_t checksum)> onconfirmed;
    CRollbackStats stats;

  private:
    bool hasinput(int p, uint32_t f) const;
    CFrameControls input(int p, uint32_t f) const;               // a known one
    bool contradicts(int p, uint32_t f, CFrameControls c) const; // a known one, differently
    void advanceknown(int p);
    void applydrops(uint32_t f);
    CFrameControls controlsfor(uint32_t f) const; // known or predicted, every peer
    void store(int p, uint32_t f, CFrameControls c);
    void simulate(uint32_t f);
    void rollback();
    void report();

    int peers;
    int me;
    int delay;
    bool tocomputer;
    CFrameControls owned[ROLLBACK_PEERS];
    int64_t dropfrom[ROLLBACK_PEERS]; // the frame each peer was dropped at; -1 for none
    uint32_t current = 0;
    int64_t insimulation = -1;
    int64_t redo = -1;                // the earliest frame to simulate again; -1 for none
    int64_t reported = -1;            // the last confirmed frame told to onconfirmed
    int64_t known[ROLLBACK_PEERS];    // the last frame of each peer's controls without a gap
    int64_t theirack[ROLLBACK_PEERS]; // the last frame of ours each peer holds without a gap
    // Each peer's controls of frame f at f % ROLLBACK_KEPT, and the frame + 1 each slot
    // holds (0: none yet); the record each simulated frame was given, the same way.
    uint32_t inputframe[ROLLBACK_PEERS][ROLLBACK_KEPT];
    CFrameControls inputs[ROLLBACK_PEERS][ROLLBACK_KEPT];
    CFrameControls used[ROLLBACK_KEPT];
    // Every confirmed frame's controls told to onconfirmed, from frame 0: what an
    // out-of-step demo is written from. Room for minutes is made at the start.
    std::vector<CFrameControls> confirmedlog;
    CMatchSnapshot ring[ROLLBACK_RING];      // state at the start of frame f, at f % RING
    uint64_t sums[2 * ROLLBACK_RING];        // checksum after frame f, at f % (2 * RING)
    bool overs[2 * ROLLBACK_RING] = {};      // gameover after frame f, the same way
    bool decided = false;                    // gameover after a confirmed frame
    uint32_t remoteframe[ROLLBACK_PEERS];    // each peer's last told frame
    int32_t remoteadvantage[ROLLBACK_PEERS]; // and how far it runs ahead of this one, as it sees it
    // How far this peer ran ahead of each other's last told frame, the last
    // ROLLBACK_SYNCFRAMES displayed frames (at aheadcount % ROLLBACK_SYNCFRAMES), and their sum.
    int32_t ahead[ROLLBACK_PEERS][ROLLBACK_SYNCFRAMES];
    int64_t aheadsum[ROLLBACK_PEERS];
    uint32_t aheadcount[ROLLBACK_PEERS];
    bool told[ROLLBACK_PEERS]; // a message of each peer has come
    uint32_t ticks = 0;        // displayed frames: calls of shouldwait
    CSoundLedger sounds;       // which of the sounds made are new
    // Sounds made on a guess of their maker's controls, and the peer whose they are.
    struct CHeldSound {
        uint32_t frame;
        FSOUND_SAMPLE* sample;
        int32_t maker;
        int32_t peer;
    };
    CHeldSound held[ROLLBACK_HELDSOUNDS];
    uint32_t heldcount = 0;
    void handsound(FSOUND_SAMPLE* sample, int maker); // to the ledger, and on if new
    void releasesounds();                             // the held ones whose maker's controls came
    CSoundPlayer outerplayer = nullptr;               // who plays a sound let through
    uint32_t lastwait = 0;                            // the tick of the last wait
    uint32_t nextcheck = 0;           // the tick the time sync looks at the averages again
    int pendingwaits = 0;             // waits decided and not made yet
    double averageahead(int p) const; // frames; 0 before anything was heard
};
