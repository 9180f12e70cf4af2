/*
 * Turns score text into samples and then into Ogg bytes: parse, render, level, encode, with a
 * parse failure stopping the chain and leaving its message in error.
 */
#include "musictrack.h"

#include "oggfile.h"
#include "synth.h"

#include <cstdint>

bool rendertrack(const std::string& scoretext, std::vector<float>& samples, std::string& error) {
    CScore score;
    if (!parsescore(scoretext, score, error)) return false;
    samples = renderscore(score, MUSIC_RATE);
    setmusiclevel(samples, MUSIC_RATE, MUSIC_LOUDEST_DB, MUSIC_CEILING_DB);
    return true;
}

bool maketrack(const std::string& scoretext, std::vector<unsigned char>& ogg, std::string& error) {
    std::vector<float> samples;
    if (!rendertrack(scoretext, samples, error)) return false;
    uint32_t serial = 2166136261u; // FNV-1a of the text: fixed per score, apart between them
    for (unsigned char c : scoretext)
        serial = (serial ^ c) * 16777619u;
    // The mask drops the top bit, so the 32-bit hash fits a non-negative int serial.
    ogg = encodeogg(samples, MUSIC_RATE, static_cast<int>(serial & 0x7fffffff), MUSIC_QUALITY);
    if (ogg.empty()) error = "the Vorbis encoder refused the track";
    return !ogg.empty();
}
