#pragma once
// A copy of the whole running match that can be put back exactly: every part of the
// match state (match/matchstate.h), in fixed storage of its own, so saving and restoring
// allocate nothing. After restoring, the match goes on as it would have from the moment
// of the save: the same controls give the same frames and the same checksums. Online
// play keeps a ring of these to step back in time.

#include "match/matchstate.h"

class CMatchSnapshot {
  public:
    CMatchSnapshot() = default;
    ~CMatchSnapshot();
    CMatchSnapshot(const CMatchSnapshot&) = delete;
    CMatchSnapshot& operator=(const CMatchSnapshot&) = delete;

    // Copies the running match into this snapshot, replacing what it held.
    void save();
    // Makes the running match what it was at the save; the snapshot stays as it is,
    // so it can be restored again.
    void restore() const;
    // Whether save has been called.
    bool saved() const { return hasstate; }
    // The copy of one part, for tests that change it.
    unsigned char* part(int index) { return bytes + matchpartoffset(index); }

  private:
    bool hasstate = false;
    alignas(MATCHSTATE_ALIGN) unsigned char bytes[MATCHSTATE_BYTES] = {};
};
