// Sound files: FSOUND_Sample_Load on an arbitrary file, a loaded sample played once.
// The sound layer keeps every sample until FSOUND_Close; closing and reopening it
// takes about 100 ms on the dummy driver, so that is done after every
// FUZZ_KEEPSAMPLES loaded samples, which bounds the memory they hold.

#include "fuzzsupport.h"

#include "platform/fsound.h"

#include <cstdint>
#include <cstdlib>

static const int FUZZ_MIXRATE = 44000;  // the game's own mixing rate, Hz
static const int FUZZ_CHANNELS = 64;    // the game's own channel count
static const int FUZZ_KEEPSAMPLES = 32; // at most 30 s of audio each, about 5 MB

static int keptsamples; // samples loaded since the sound layer was last reopened

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzvideo();
    FSOUND_Init(FUZZ_MIXRATE, FUZZ_CHANNELS, 0);
    // As the game does at shutdown: the samples still held are freed before exit.
    atexit(FSOUND_Close);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzzfile("sample.mp3", data, size);
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
    if (!sample) return 0;
    FSOUND_PlaySound(FSOUND_FREE, sample);
    if (++keptsamples < FUZZ_KEEPSAMPLES) return 0;
    keptsamples = 0;
    FSOUND_Close();
    FSOUND_Init(FUZZ_MIXRATE, FUZZ_CHANNELS, 0);
    return 0;
}
