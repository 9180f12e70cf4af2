#pragma once
// MP3 fixtures for the tests: sine tones encoded by Debian's lame.

#include <string>

const double FIXTURE_AMPLITUDE = 0.5; // of full scale
const double LEFT_HZ = 440.0;         // left (or only) channel's tone
const double RIGHT_HZ = 660.0;        // right channel's tone, to see the channels kept apart

// A 16-bit WAV file: LEFT_HZ on channel 0, RIGHT_HZ on channel 1.
std::string sinewav(int rate, int channels, double seconds);
// Path of an MP3 of the sines, encoded once per program run; empty when lame failed.
std::string sinemp3(int rate, int channels, double seconds);
