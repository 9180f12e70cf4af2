#pragma once
// The one gravity of the playfield: players, corpses and tossed texts all fall by it.

#define GRAVITY 0.4f // pixels per frame per frame, added to a falling thing's vely
