#include "online/onlineterms.h"

namespace {

// Each slot belongs to one peer at most, only peers of the match own any, and only
// slots of human players can be owned.
bool validowners(const CFrameControls* owned, int peers, CFrameControls humans) {
    CFrameControls all = 0;
    for (int i = 0; i < ROLLBACK_PEERS; i++) {
        if ((owned[i] & ~humans) || (owned[i] & all) || (i >= peers && owned[i])) return false;
        all = static_cast<CFrameControls>(all | owned[i]);
    }
    return true;
}

CFrameControls humanslots(const CMatchSettings& h) {
    CFrameControls owned[ROLLBACK_PEERS];
    dealslots(h, 1, owned);
    return owned[0];
}

} // namespace

void dealslots(const CMatchSettings& h, int machines, CFrameControls* owned) {
    for (int i = 0; i < ROLLBACK_PEERS; i++)
        owned[i] = 0;
    if (machines < 1) return;
    int k = 0;
    for (int slot = 0; slot < PLAYER_SLOTS; slot++) {
        // As the match makes them: players in the first numplayers slots, the computer
        // driving the last numcpus slots.
        if (slot >= h.numplayers || h.numcpus >= PLAYER_SLOTS - slot) continue;
        CFrameControls& o = owned[k % machines];
        o = static_cast<CFrameControls>(o | CONTROL_ALL << (CONTROL_BITS * slot));
        k++;
    }
}

bool validterms(const COnlineTerms& t, int peer) {
    return !(checkmatchsettings(t.header) & SETTINGS_OUTOFRANGE) && t.peers >= 2 &&
           t.peers <= ROLLBACK_PEERS && peer >= 0 && peer < t.peers && t.delay >= 0 &&
           t.delay <= 3 && validowners(t.owned, t.peers, humanslots(t.header));
}
