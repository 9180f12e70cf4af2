#pragma once
// Spoken announcements, synthesized with espeak-ng.

#include "wave.h"

// Speaks text in the announcer's voice at espeak-ng's own rate. False when the
// synthesizer cannot start or gives no audio.
bool speak(const char* text, CWave& wave);
