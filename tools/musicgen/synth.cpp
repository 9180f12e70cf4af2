#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const double TWO_PI = 6.283185307179586;
const double LOUDNESS_WINDOW_MS = 100.0; // the stretch setmusiclevel measures
const double SHORTEST_EDGE_MS = 2.0;     // attack and release at least: no clicks

// The same noise on every machine: a small xorshift generator, seeded per voice.
struct CNoise {
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// The step a band-limited edge needs at phase t (0..1) for a wave advancing dt a frame:
// it rounds the jump over two frames, so high notes do not fold back into low whistles.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double wave(CScoreWave kind, double t, double dt) {
    switch (kind) {
    case WAVE_SQUARE:
        return (t < 0.5 ? 1.0 : -1.0) + blep(t, dt) - blep(std::fmod(t + 0.5, 1.0), dt);
    case WAVE_PULSE:
        return (t < 0.25 ? 1.0 : -1.0) + blep(t, dt) - blep(std::fmod(t + 0.75, 1.0), dt);
    case WAVE_SAW:
        return 2.0 * t - 1.0 - blep(t, dt);
    case WAVE_TRIANGLE:
        return 4.0 * std::fabs(t - 0.5) - 1.0;
    case WAVE_SINE:
    case WAVE_KIT:
        break;
    }
    return std::sin(TWO_PI * t);
}

// The level of a tonal note at frame i: attack, decay to sustain while the note is
// held (gate frames), then the release from wherever the level was.
struct CEnvelope {
    double attack, decay, sustain, release; // frames, frames, level, frames
    double held(double i) const {
        if (i < attack) return i / attack;
        i -= attack;
        if (i < decay) return 1.0 - (1.0 - sustain) * i / decay;
        return sustain;
    }
    double at(double i, double gate) const {
        if (i < gate) return held(i);
        const double r = i - gate;
        return r < release ? held(gate) * (1.0 - r / release) : 0.0;
    }
};

void addnote(const CScoreVoice& v, const CScoreNote& n, double frames_per_tick, int rate,
             std::vector<float>& out) {
    const double ms = rate / 1000.0;
    CEnvelope env{std::max(v.attack, static_cast<float>(SHORTEST_EDGE_MS)) * ms, v.decay * ms,
                  v.sustain, std::max(v.release, static_cast<float>(SHORTEST_EDGE_MS)) * ms};
    const double gate = n.length * frames_per_tick;
    const size_t frames = static_cast<size_t>(gate + env.release) + 1;
    const size_t start = static_cast<size_t>(std::lround(n.start * frames_per_tick));
    const double gain = std::pow(10.0, v.gain / 20.0) / std::sqrt(static_cast<double>(n.pitches));
    const double smooth = v.cutoff > 0 ? 1.0 - std::exp(-TWO_PI * v.cutoff / rate) : 1.0;
    for (int p = 0; p < n.pitches; p++) {
        const double dt = n.pitch[p] / rate;
        double phase = 0, low = 0;
        for (size_t i = 0; i < frames; i++) {
            low += smooth * (wave(v.wave, phase, dt) - low);
            out[(start + i) % out.size()] += static_cast<float>(gain * env.at(i, gate) * low);
            phase += dt;
            if (phase >= 1.0) phase -= 1.0;
        }
    }
}

// A drum hit: its own short shape, whatever the note's length.
void adddrum(const CScoreVoice& v, const CScoreNote& n, double frames_per_tick, int rate,
             CNoise& noise, std::vector<float>& out) {
    const size_t start = static_cast<size_t>(std::lround(n.start * frames_per_tick));
    const double gain = std::pow(10.0, v.gain / 20.0);
    double seconds = 0.1;
    switch (n.drum) {
    case DRUM_KICK:
        seconds = 0.4;
        break;
    case DRUM_SNARE:
        seconds = 0.3;
        break;
    case DRUM_OPENHAT:
        seconds = 0.45;
        break;
    default:
        break;
    }
    const size_t frames = static_cast<size_t>(seconds * rate);
    double phase = 0, last = 0;
    for (size_t i = 0; i < frames; i++) {
        const double t = static_cast<double>(i) / rate;
        const double fade = 1.0 - static_cast<double>(i) / frames; // ends at silence
        double s = 0;
        if (n.drum == DRUM_KICK) {
            // a thump whose pitch falls from a knock to a low boom
            phase += (48.0 + 120.0 * std::exp(-t / 0.035)) / rate;
            s = std::sin(TWO_PI * phase) * std::exp(-t / 0.16);
        } else if (n.drum == DRUM_SNARE) {
            phase += 190.0 / rate;
            s = 0.75 * noise.next() * std::exp(-t / 0.06) +
                0.45 * std::sin(TWO_PI * phase) * std::exp(-t / 0.04);
        } else {
            // the hats: noise with its lows taken out, short or ringing
            const double x = noise.next();
            s = 0.5 * (x - last) * std::exp(-t / (n.drum == DRUM_HAT ? 0.02 : 0.12));
            last = x;
        }
        out[(start + i) % out.size()] += static_cast<float>(gain * s * fade);
    }
}

} // namespace

std::vector<float> renderscore(const CScore& score, int rate) {
    const double frames_per_tick = tickseconds(score) * rate;
    const size_t frames = static_cast<size_t>(std::lround(score.length * frames_per_tick));
    std::vector<float> out(std::max<size_t>(frames, 1), 0.0f);
    uint32_t seed = 0x9E3779B9u;
    for (const CScoreVoice& v : score.voices) {
        CNoise noise{seed += 0x6D2B79F5u};
        for (const CScoreNote& n : v.notes) {
            if (v.wave == WAVE_KIT)
                adddrum(v, n, frames_per_tick, rate, noise, out);
            else
                addnote(v, n, frames_per_tick, rate, out);
        }
    }
    return out;
}

double loudestwindow(const std::vector<float>& samples, int rate, double window_ms) {
    if (samples.empty()) return -INFINITY;
    const size_t n = std::min(samples.size(),
                              std::max<size_t>(1, static_cast<size_t>(rate * window_ms / 1000.0)));
    double window = 0, best = 0;
    for (size_t i = 0; i < n; i++)
        window += static_cast<double>(samples[i]) * samples[i];
    best = window;
    for (size_t i = 0; i < samples.size(); i++) { // the window's start runs round the loop
        const double in = samples[(i + n) % samples.size()], gone = samples[i];
        window += in * in - gone * gone;
        best = std::max(best, window);
    }
    return best > 0 ? 10.0 * std::log10(best / n) : -INFINITY;
}

void setmusiclevel(std::vector<float>& samples, int rate, double loudest_db, double ceiling_db) {
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    const double loudest = loudestwindow(samples, rate, LOUDNESS_WINDOW_MS);
    if (peak <= 0 || !std::isfinite(loudest)) return;
    const double gain = std::min(std::pow(10.0, (loudest_db - loudest) / 20.0),
                                 std::pow(10.0, ceiling_db / 20.0) / peak);
    for (float& v : samples)
        v = static_cast<float>(v * gain);
}
