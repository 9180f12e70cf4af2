#pragma once
// A mono sound being made by the generator, and the shaping steps applied to it.

#include <vector>

struct CWave {
    int rate = 0;               // frames per second
    std::vector<float> samples; // mono, full scale at -1..1
};

// Drops what lies before the first and after the last sample louder than
// threshold_db below the peak; the sound then starts at once.
void trimsilence(CWave& wave, float threshold_db);
// Slows the sound down by factor (below 1: deeper and slower, like tape run slow).
void slowdown(CWave& wave, float factor);
// Mixes in delayed copies: each tap is a delay in milliseconds and a gain.
void addecho(CWave& wave, const std::vector<float>& delays_ms, const std::vector<float>& gains);
// Soft rounding of the loudest peaks, the "little gain" that makes a voice punchier.
void saturate(CWave& wave, float drive);
// Fades the last fade_ms milliseconds out, so the sound does not end in a click.
void fadeout(CWave& wave, float fade_ms);
// Scales the sound so its RMS over the whole sound sits at rms_db (dBFS), or lower
// where that would lift its peak above ceiling_db (dBFS).
void setloudness(CWave& wave, float rms_db, float ceiling_db);
