// An online frame in the middle of a match allocates nothing: two peers in one process,
// each with its own copy of the match, take each other's messages from bytes, go back
// when a late input differs, advance and send, with every buffer reused.

#include "match/match.h"
#include "match/snapshot.h"
#include "net/packet.h"
#include "online/onlinewire.h"
#include "online/rollback.h"
#include "support/allocationcount.h"
#include "support/headlessmatch.h"
#include "support/matchrun.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class SteadyFrameTest : public CHeadlessMatchTest {};

// Frames a message takes from one peer to the other: enough that guesses miss.
const size_t LINK_FRAMES = 6;

TEST_F(SteadyFrameTest, OnlineFramesAllocateNothing) {
    loadshippedlevel(shippedlevels()[0]);
    std::unique_ptr<CMode> mode = makemode("chicken");
    startmatch(mode.get(), 2, 31);
    const CFrameControls owned[2] = {
        static_cast<CFrameControls>(CONTROL_ALL),
        static_cast<CFrameControls>(CONTROL_ALL << CONTROL_BITS),
    };
    std::unique_ptr<CRollback> peers[2] = {std::make_unique<CRollback>(2, 0, owned, 1),
                                           std::make_unique<CRollback>(2, 1, owned, 1)};
    CRollback* peer[2] = {peers[0].get(), peers[1].get()};
    CMatchSnapshot live[2];
    live[0].save();
    live[1].save();
    // Each direction's messages in flight as bytes, in slots reused frame after frame.
    std::vector<uint8_t> flight[2][LINK_FRAMES];
    std::vector<uint8_t> bytes;
    for (auto& direction : flight)
        for (std::vector<uint8_t>& b : direction)
            b.reserve(PACKET_MAX);
    bytes.reserve(PACKET_MAX);
    const uint32_t WARMUP = 300, COUNTED = 900;
    uint32_t rollbacksbefore = 0;
    for (uint32_t tick = 0; tick < WARMUP + COUNTED; tick++) {
        if (tick == WARMUP) {
            rollbacksbefore = peer[0]->stats.rollbacks + peer[1]->stats.rollbacks;
            startcountingallocations();
        }
        for (int p = 0; p < 2; p++) {
            const std::vector<uint8_t>& arrived = flight[1 - p][tick % LINK_FRAMES];
            CPacket in;
            if (!arrived.empty() &&
                parseonlinepacket(arrived.data(), arrived.size(), &in) == PARSE_OK) {
                CInputMessage m;
                decodeinput(in.input, &m);
                peer[p]->receive(m);
            }
        }
        for (int p = 0; p < 2; p++) {
            CRollback& r = *peer[p];
            live[p].restore();
            if (!r.shouldwait()) r.advance(madeupcontrols(40 + p, owned[p], r.frame() + 1));
            live[p].save();
            CPacket out;
            out.kind = PACKET_INPUT;
            encodeinput(r.message(1 - p), 1 - p, tick + 1, &out.input);
            encodepacket(out, bytes);
            flight[p][tick % LINK_FRAMES].swap(bytes);
        }
    }
    EXPECT_EQ(stopcountingallocations(), 0)
        << "heap allocations in " << COUNTED << " frames of two peers";
    // The counted frames went back and confirmed, so the whole path ran.
    EXPECT_GT(peer[0]->stats.rollbacks + peer[1]->stats.rollbacks, rollbacksbefore + 10);
    EXPECT_GE(peer[0]->confirmed(), static_cast<int64_t>(WARMUP + COUNTED) - 3 * LINK_FRAMES);
    EXPECT_EQ(peer[0]->stats.stalls + peer[1]->stats.stalls, 0u);
    EXPECT_EQ(peer[0]->stats.dropped + peer[1]->stats.dropped, 0u);
    cleanupmatch();
}

} // namespace
