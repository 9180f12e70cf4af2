#pragma once
// Writes a generated sound as an MP3 file with libmp3lame.

#include "wave.h"

// Encodes wave as mono constant-bitrate MP3 with the gapless info frame (so decoders
// drop the encoder's delay) and no ID3 tag, so the same wave gives the same bytes.
bool writemp3(const CWave& wave, const char* path);
