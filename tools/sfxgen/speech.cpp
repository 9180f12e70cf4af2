#include "speech.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace {

// The announcer: a low male voice, slow, with a wide pitch range for drama.
const char* const SPEECH_VOICE = "en+m3";
const int SPEECH_WORDS_PER_MINUTE = 135;
const int SPEECH_PITCH = 28; // 0..100, espeak-ng's default is 50
const int SPEECH_RANGE = 70; // 0..100, how much the pitch moves

// Collects the synthesized samples into the CWave handed to espeak_Synth.
int collect(short* samples, int count, espeak_EVENT* events) {
    CWave* wave = static_cast<CWave*>(events->user_data);
    if (samples && wave)
        for (int i = 0; i < count; ++i)
            wave->samples.push_back(samples[i] / 32768.0f);
    return 0;
}

} // namespace

bool speak(const char* text, CWave& wave) {
    wave = CWave();
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) return false;
    wave.rate = rate;
    espeak_SetSynthCallback(collect);
    bool ok = espeak_SetVoiceByName(SPEECH_VOICE) == EE_OK &&
              espeak_SetParameter(espeakRATE, SPEECH_WORDS_PER_MINUTE, 0) == EE_OK &&
              espeak_SetParameter(espeakPITCH, SPEECH_PITCH, 0) == EE_OK &&
              espeak_SetParameter(espeakRANGE, SPEECH_RANGE, 0) == EE_OK &&
              espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO,
                           nullptr, &wave) == EE_OK &&
              espeak_Synchronize() == EE_OK;
    espeak_Terminate();
    return ok && !wave.samples.empty();
}
