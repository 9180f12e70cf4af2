// Makes one of the game's sound effects: sfxgen NAME OUTPUT.mp3
// The announcements are spoken by espeak-ng, the jump and the stomp are synthesized;
// all are trimmed to start at once and set to the loudness their part in the mix needs.
#include "blips.h"
#include "mp3file.h"
#include "speech.h"

#include <cstdio>
#include <cstring>

namespace {

// The game plays every effect at full channel volume, and one stomp can start the stomp,
// a streak call, "excellent" and "perfect" in the same frame while others jump: the
// effects sit well below full scale so that such a pile-up stays under it. The stomp
// and the announcer carry the news; the jump, heard several times a second, sits 6 dB
// under the stomp. Each level is a loudness (RMS over the whole sound, dBFS) and a
// ceiling the sound's own peak never passes (dBFS).
struct CLevel {
    float loudness, ceiling;
};
const CLevel SFX_STOMP = {-22.0f, -9.0f};
const CLevel SFX_VOICE = {-23.0f, -11.0f};
const CLevel SFX_JUMP = {-31.0f, -21.0f};

struct CEffect {
    const char* name; // file name without .mp3
    const char* text; // what the announcer says; null for a synthesized blip
    CWave (*make)();  // the synthesizer of a blip
    CLevel level;     // how loud the finished sound is
};

const CEffect SFX_EFFECTS[] = {
    {"doublekill", "double kill", nullptr, SFX_VOICE},
    {"multikill", "multi kill", nullptr, SFX_VOICE},
    {"killingspree", "killing spree", nullptr, SFX_VOICE},
    {"ultrakill", "ultra kill", nullptr, SFX_VOICE},
    {"rampage", "rampage", nullptr, SFX_VOICE},
    {"monsterkill", "monster kill", nullptr, SFX_VOICE},
    {"dominating", "dominating", nullptr, SFX_VOICE},
    {"godlike", "godlike", nullptr, SFX_VOICE},
    {"unstoppable", "unstoppable", nullptr, SFX_VOICE},
    {"excellent", "excellent", nullptr, SFX_VOICE},
    {"perfect", "perfect", nullptr, SFX_VOICE},
    {"prepare", "prepare to fight", nullptr, SFX_VOICE},
    {"jump", nullptr, makejump, SFX_JUMP},
    {"mip", nullptr, makemip, SFX_STOMP},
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
        setloudness(wave, effect.level.loudness, effect.level.ceiling);
        if (!writemp3(wave, argv[2])) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "sfxgen: no sound named %s\n", argv[1]);
    return 2;
}
