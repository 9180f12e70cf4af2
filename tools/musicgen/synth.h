#pragma once
// Plays a score into samples: every voice's notes synthesized and mixed, one loop long.

#include "score.h"

#include <vector>

// One loop of the score at rate frames a second, mono, full scale at -1..1. Exactly as
// many frames as the loop lasts; what sounds past the end (a release, a cymbal's ring)
// is mixed into the start, so the loop joins without a click or a gap.
std::vector<float> renderscore(const CScore& score, int rate);
// The loudness of the loudest stretch of window_ms milliseconds, RMS in dBFS, with the
// samples taken as a loop (the stretch may run over the end into the start).
double loudestwindow(const std::vector<float>& samples, int rate, double window_ms);
// Scales the samples so that their loudest 100 ms sit at loudest_db (dBFS), or lower
// where that would lift their peak above ceiling_db (dBFS).
void setmusiclevel(std::vector<float>& samples, int rate, double loudest_db, double ceiling_db);
