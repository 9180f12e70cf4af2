#pragma once
// A copy of the whole running match that can be put back exactly: the players, the
// effects, the mode's state, the bounce and result, the random generator, the scores,
// topscore and the winner-text countdown. After restoring, the match goes on as it
// would have from the moment of the save: the same controls give the same frames and
// the same checksums. Online play keeps a ring of these to step back in time.

#include "effects/eyecandy.h"
#include "gfx/resources.h"
#include "match/rng.h"
#include "modes/mode.h"
#include "player/player.h"
#include "player/smartsteer.h"

#include <cstdint>
#include <vector>

class CMatchSnapshot {
  public:
    CMatchSnapshot() = default;
    ~CMatchSnapshot();
    CMatchSnapshot(const CMatchSnapshot&) = delete;
    CMatchSnapshot& operator=(const CMatchSnapshot&) = delete;

    // Copies the running match into this snapshot, replacing what it held.
    void save();
    // Makes the running match what it was at the save; the snapshot stays as it is,
    // so it can be restored again. Players and effects are rebuilt from the copies.
    void restore() const;
    // Whether save has been called.
    bool saved() const { return hasstate; }

  private:
    void dropeffects();

    bool hasstate = false;
    std::vector<CPlayer> playercopies; // in list order
    CEyecandy* effectcopies[EYECANDY_MAX] = {};
    int32_t effectcount = 0;
    CMode* mode = nullptr; // the mode the match was playing
    int modeindex = 0;
    CModeState modestate = {};
    int32_t startplayers = 0;
    bool over = false;
    uint16_t offset = 0;
    bool bounce = false;
    float speed = 0.0f;
    float height = 0.0f;
    CRandomState random = {};
    int32_t points[PLAYER_SLOTS] = {};
    int top = 1;
    int32_t winnercountdown = 0;
    CSmartState steering[PLAYER_SLOTS];
};

// A mode's player pointer as a slot for its state: -1 for none.
int32_t snapshotslot(const CPlayer* player);
// The player of the running match in that slot, or null.
CPlayer* snapshotplayer(int32_t slot);
