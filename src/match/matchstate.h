#pragma once
// Everything a match is made of, as one list of parts: the players, the effects, the
// mode and its state, the winner-text countdown, the result, the bounce, the random
// generator, the scores, topscore, the computer's steering and the statistics. Resetting a match,
// the snapshot and the state checksum all walk this list, so a part added here is reset, saved,
// restored and hashed everywhere. The list's order is the checksum's order.

#include <cstddef>
#include <cstdint>

class CStateHash;

// Bytes of one copy of every part, each at an offset aligned to MATCHSTATE_ALIGN.
#define MATCHSTATE_BYTES 16384
#define MATCHSTATE_ALIGN 16

struct CStatePart {
    const char* name;
    size_t size;                       // bytes of its copy
    void (*save)(void* copy);          // the live part into a copy of size bytes
    void (*restore)(const void* copy); // and back; a copy may be restored many times
    void (*drop)(void* copy);          // releases what a copy holds; null for plain bytes
    // The live part into a checksum; null for a part that is saved and restored but says
    // nothing about the match (the statistics, counted from what it did).
    void (*hash)(CStateHash& h);
    // Its start before a match is set up; null for a part that a match takes over from
    // the one before (a setting, the random generator seeded at the start, ...).
    void (*reset)();
};

extern const CStatePart matchparts[];
extern const int MATCHPART_COUNT;
// Where each part's copy starts in a snapshot's bytes.
size_t matchpartoffset(int part);

// Puts every part with a start back to it: no players or effects, no result, the
// playfield at rest, topscore 1.
void resetmatchparts();
