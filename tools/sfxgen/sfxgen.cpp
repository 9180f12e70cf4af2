// Makes one of the game's sound effects: sfxgen NAME OUTPUT.mp3
// The announcements are spoken by espeak-ng, the jump and the stomp are synthesized;
// all are trimmed to start at once and normalised just below full scale.
#include "blips.h"
#include "mp3file.h"
#include "speech.h"

#include <cstdio>
#include <cstring>

namespace {

const float SFX_PEAK_DB = 2.0f; // below full scale, headroom for the MP3 coding

struct CEffect {
    const char* name; // file name without .mp3
    const char* text; // what the announcer says; null for a synthesized blip
    CWave (*make)();  // the synthesizer of a blip
};

const CEffect SFX_EFFECTS[] = {
    {"doublekill", "double kill", nullptr},
    {"multikill", "multi kill", nullptr},
    {"killingspree", "killing spree", nullptr},
    {"ultrakill", "ultra kill", nullptr},
    {"rampage", "rampage", nullptr},
    {"monsterkill", "monster kill", nullptr},
    {"dominating", "dominating", nullptr},
    {"godlike", "godlike", nullptr},
    {"unstoppable", "unstoppable", nullptr},
    {"excellent", "excellent", nullptr},
    {"perfect", "perfect", nullptr},
    {"prepare", "prepare to fight", nullptr},
    {"jump", nullptr, makejump},
    {"mip", nullptr, makemip},
};

// The announcer's voice made bigger: a little deeper and slower, a hall's echo,
// slightly pushed; then the echo's quiet tail is cut.
bool announce(const char* text, CWave& wave) {
    if (!speak(text, wave)) return false;
    trimsilence(wave, 40.0f);
    slowdown(wave, 0.9f);
    addecho(wave, {95.0f, 190.0f, 285.0f}, {0.28f, 0.12f, 0.05f});
    saturate(wave, 1.5f);
    trimsilence(wave, 45.0f);
    fadeout(wave, 25.0f);
    return !wave.samples.empty();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sfxgen NAME OUTPUT.mp3\n");
        return 2;
    }
    for (const CEffect& effect : SFX_EFFECTS) {
        if (std::strcmp(effect.name, argv[1]) != 0) continue;
        CWave wave;
        if (effect.text) {
            if (!announce(effect.text, wave)) {
                std::fprintf(stderr, "sfxgen: espeak-ng gave no audio for %s\n", effect.name);
                return 1;
            }
        } else {
            wave = effect.make();
            trimsilence(wave, 50.0f);
            fadeout(wave, 10.0f);
        }
        normalise(wave, SFX_PEAK_DB);
        if (!writemp3(wave, argv[2])) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "sfxgen: no sound named %s\n", argv[1]);
    return 2;
}
