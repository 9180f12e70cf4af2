#pragma once
// Ogg Vorbis in and out for the music: what SDL_mixer's music channel streams.

#include <cstdint>
#include <string>
#include <vector>

// Encodes mono samples (full scale at -1..1) at rate Hz and Vorbis quality (-0.1..1).
// The stream's serial number is given, not drawn at random, so the same samples always
// give the same bytes. Empty when the encoder refuses.
std::vector<unsigned char> encodeogg(const std::vector<float>& samples, int rate, int serial,
                                     float quality);
// Decodes a whole Ogg Vorbis file into 16-bit samples, channels interleaved. False when it
// is missing or not Ogg Vorbis.
bool decodeogg(const std::string& path, int& rate, int& channels, std::vector<int16_t>& samples);
