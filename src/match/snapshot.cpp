/*
 * Walks matchparts to copy the match out and back.
 */
#include "match/snapshot.h"

// Runs even if nothing was saved, so each drop must accept zeroed bytes.
CMatchSnapshot::~CMatchSnapshot() {
    for (int i = 0; i < MATCHPART_COUNT; i++)
        if (matchparts[i].drop) matchparts[i].drop(part(i));
}

void CMatchSnapshot::save() {
    for (int i = 0; i < MATCHPART_COUNT; i++)
        matchparts[i].save(part(i));
    hasstate = true;
}

void CMatchSnapshot::restore() const {
    if (!hasstate) return;
    for (int i = 0; i < MATCHPART_COUNT; i++)
        matchparts[i].restore(bytes + matchpartoffset(i));
}
