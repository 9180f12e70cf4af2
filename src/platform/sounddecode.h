#pragma once
// MP3 decoding and format conversion behind the sound layer: whole files become
// 16-bit PCM in memory, then the mixer's rate, sample format and channel count.

#include <SDL.h>

#include <vector>

#define SOUND_MAXSECONDS 30 // longest sample kept; the rest of a longer file is dropped

// Decoded audio: interleaved signed 16-bit samples in native byte order.
struct CSoundPcm {
    int rate = 0;     // frames per second
    int channels = 0; // 1 or 2
    std::vector<Sint16> samples;
};

// Decodes a whole MP3 file (MPEG layer III) at its own rate. False when the file is
// missing or unreadable, holds no valid MP3 frame, changes format midway, hits a
// decoder error or decodes to no audio.
bool decodemp3(const char* path, CSoundPcm& pcm);

// Converts pcm to rate Hz, SDL sample format and channel count; bytes gets whole
// frames. 16-bit output at the sound's own rate or twice it is converted here,
// everything else with SDL's audio conversion. False when SDL cannot convert.
bool convertpcm(const CSoundPcm& pcm, int rate, Uint16 format, int channels,
                std::vector<Uint8>& bytes);
