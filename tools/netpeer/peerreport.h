#pragma once
// What one machine of a test-bed match saw: the checksum of every confirmed frame and
// the figures of its frames, written as JSON for the test bed's driver to compare.

#include "gfx/resources.h"
#include "net/packet.h"
#include "online/rollback.h"

#include <cstdint>
#include <string>
#include <vector>

// A sound heard: the frame that made it and its sample.
struct CSoundHeard {
    uint32_t frame;
    const FSOUND_SAMPLE* sample;
    int maker; // the slot of the player whose doing it is, -1 none
};

// A wait for a machine not heard from: its peer index and the longest the wait shown
// lasted, milliseconds.
struct CWaitShown {
    int peer;
    uint32_t ms;
};

struct CPeerReport {
    std::string role; // "host" or "join"
    int me = -1;      // peer index
    int machines = 0;
    uint32_t target = 0;            // confirmed frames asked for
    std::vector<uint64_t> sums;     // checksum after every confirmed frame, from frame 0
    uint32_t outoforder = 0;        // confirmed frames told out of turn (must stay 0)
    uint64_t steps = 0;             // displayed frames of the match, up to the target
    uint64_t simulated = 0;         // of those, frames that advanced the match
    double seconds = 0.0;           // wall-clock time of those frames
    double worstcpums = 0.0;        // the most thread CPU time one frame's step took
    double meancpums = 0.0;         // the mean over every step
    double p99cpums = 0.0;          // 99 steps in 100 took at most this
    double worstwallms = 0.0;       // the most wall-clock time one frame's step took
    uint32_t latesteps = 0;         // steps whose frame overran its 16 ms
    CRollbackStats stats;           // the rollback core's counts then (dropped: at the end)
    CPacketCounts counts;           // packets the session dropped, by cause
    CPacketCounts before;           // of those, the ones dropped before the match began
    std::string end;                // "done", "timeout", "ended", "connect"
    std::string line;               // the session's last line
    std::vector<std::string> lines; // every line the session showed in the match, in turn
    int64_t desyncframe = -1;
    // Replaying the confirmed controls from frame 0 in this process gives the same
    // checksums: -1 not checked, else the number of frames that differed.
    int64_t replaydiffers = -1;
    uint32_t replayed = 0;
    std::vector<CFrameControls> controls; // every confirmed frame's, as simulated
    std::vector<int> drops;               // the machines dropped from the match
    std::vector<CWaitShown> waits;        // every wait shown, in turn
    // The sounds of the confirmed frames below soundframes that this machine played, the
    // ones a replay of them makes, and those only the replay made or only this machine
    // played. Counted only when the confirmed controls were replayed.
    uint32_t soundframes = 0;
    uint64_t soundsplayed = 0, soundsconfirmed = 0, soundsmissing = 0, soundsextra = 0;
    uint64_t soundsshifted = 0; // extra ones paired with a missing one of theirs, frames away
    uint32_t latesounds = 0;    // sounds of any frame first made too late to be played
};

// Writes the report as one JSON object; false when the file cannot be written.
bool writepeerreport(const CPeerReport& r, const char* path);
// One line of the main figures for standard output.
std::string peersummary(const CPeerReport& r);
