#include "blips.h"

#include <cmath>

namespace {

const int BLIP_RATE = 44100; // frames per second of both blips
const double TWO_PI = 6.283185307179586;

} // namespace

CWave makejump() {
    CWave wave;
    wave.rate = BLIP_RATE;
    const double seconds = 0.15;
    const int frames = static_cast<int>(seconds * BLIP_RATE);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / BLIP_RATE;
        double u = t / seconds;
        // 260 Hz rising about one and a half octaves, with a fast wobble for the spring.
        double hz = 260.0 * std::pow(2.0, 1.5 * u) * (1.0 + 0.05 * std::sin(TWO_PI * 32.0 * t));
        phase += TWO_PI * hz / BLIP_RATE;
        double tone = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        double attack = std::fmin(1.0, t / 0.002);
        double decay = std::pow(1.0 - u, 1.3);
        wave.samples.push_back(static_cast<float>(tone * attack * decay));
    }
    return wave;
}

CWave makemip() {
    CWave wave;
    wave.rate = BLIP_RATE;
    const double seconds = 0.2;
    const int frames = static_cast<int>(seconds * BLIP_RATE);
    double phase = 0;
    double wet = 0, wetter = 0; // noise through two low passes: the squelch
    unsigned noise = 2024;      // fixed seed, so every build makes the same bytes
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / BLIP_RATE;
        double u = t / seconds;
        // A quick rise into the "i", then a fall to a low, rounded end.
        double hz = u < 0.15 ? 180.0 + 1400.0 * u : 390.0 * std::pow(0.3, (u - 0.15) / 0.85);
        phase += TWO_PI * hz / BLIP_RATE;
        double tone = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
        noise = noise * 1103515245u + 12345u;
        double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        wet += 0.12 * (white - wet);
        wetter += 0.12 * (wet - wetter);
        double squelch = 4.0 * wetter * std::exp(-t / 0.04);
        double attack = std::fmin(1.0, t / 0.003);
        double decay = std::pow(1.0 - u, 1.6);
        wave.samples.push_back(static_cast<float>((0.8 * tone + squelch) * attack * decay));
    }
    return wave;
}
