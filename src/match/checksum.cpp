#include "match/checksum.h"

#include "match/matchstate.h"

int checksumevery = 0; // set from the command line

uint64_t matchchecksum() {
    CStateHash h;
    for (int i = 0; i < MATCHPART_COUNT; i++)
        if (matchparts[i].hash) matchparts[i].hash(h);
    return h.value();
}
