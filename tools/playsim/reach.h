#pragma once
// Which places of the loaded level a human player can get to, found by playing every
// short run and jump with the game's own motion code from one standing place.

struct CReach {
    int standable = 0;  // tile tops a player can stand on
    int unreached = 0;  // of those, tile tops no run or jump from the start gets to
    int oneway = 0;     // places reached from which the start cannot be reached again
    int firstmiss = -1; // column*100 + row of one unreached tile top, or -1
};

// Needs the tile types and the player images loaded; uses slot 1's keys on its own
// key table and puts the game's key table back afterwards.
CReach measurereach();
