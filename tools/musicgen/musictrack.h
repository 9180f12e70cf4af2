#pragma once
// A finished music track: a score rendered, levelled and encoded, as musicgen writes it.

#include "score.h"

#include <string>
#include <vector>

#define MUSIC_RATE 22050 // frames a second: the tracks are mono, soft synths need no more
// The level of the music, under every announcement and stomp by more than 6 dB: the
// loudest 100 ms of a track sit here (RMS, dBFS), and no sample passes the ceiling.
#define MUSIC_LOUDEST_DB (-31.0)
#define MUSIC_CEILING_DB (-18.0)
#define MUSIC_QUALITY 0.2f // Vorbis quality, -0.1..1: clean for synths at some 40 kbit/s

// The samples of one loop of the score at the music's level; false with the parser's
// message when the score is malformed.
bool rendertrack(const std::string& scoretext, std::vector<float>& samples, std::string& error);
// The Ogg Vorbis file of the score; its serial number comes from the score's text.
bool maketrack(const std::string& scoretext, std::vector<unsigned char>& ogg, std::string& error);
