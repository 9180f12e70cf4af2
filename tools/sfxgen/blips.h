#pragma once
// The two synthesized effects: the jump and the stomp.

#include "wave.h"

// A short springy blip with rising pitch, about 0.15 s.
CWave makejump();
// The squelchy low "mip" of a player being stomped, about 0.2 s.
CWave makemip();
