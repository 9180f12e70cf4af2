/*
 * Reshapes a mono sound in place, each step reading the samples the previous one left. The sample
 * rate serves only to turn milliseconds into sample counts, and levels are measured afresh from
 * the current samples. So order matters: an echo added after a fade leaves a new, unfaded tail,
 * and reshaping after the loudness step shifts the level it set.
 */
#include "wave.h"

#include <algorithm>
#include <cmath>

namespace {

float peakof(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// Amplitude ratio, hence 20 rather than 10: -20 gives 0.1.
float fromdb(float db) {
    return std::pow(10.0f, db / 20.0f);
}

} // namespace

void trimsilence(CWave& wave, float threshold_db) {
    std::vector<float>& s = wave.samples;
    float threshold = peakof(s) * fromdb(-threshold_db);
    auto loud = [threshold](float v) { return std::fabs(v) > threshold; };
    auto first = std::find_if(s.begin(), s.end(), loud);
    // An all-zero sound lands here too, since its threshold is 0 and the comparison is strict.
    if (first == s.end()) {
        s.clear();
        return;
    }
    // base() points one past the last loud sample, so that sample is kept.
    auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    s = std::vector<float>(first, last);
}

void slowdown(CWave& wave, float factor) {
    const std::vector<float>& in = wave.samples;
    // With no samples, size() - 1 would wrap around; a factor of 0 would loop forever.
    if (in.size() < 2 || factor <= 0) return;
    std::vector<float> out;
    // Linear interpolation at steps of factor input samples per output sample.
    for (double at = 0; at < in.size() - 1; at += factor) {
        size_t i = static_cast<size_t>(at);
        float frac = static_cast<float>(at - i);
        out.push_back(in[i] + (in[i + 1] - in[i]) * frac);
    }
    wave.samples.swap(out);
}

void addecho(CWave& wave, const std::vector<float>& delays_ms, const std::vector<float>& gains) {
    size_t longest = 0;
    std::vector<size_t> delays;
    for (float ms : delays_ms) {
        delays.push_back(static_cast<size_t>(ms * wave.rate / 1000.0f));
        longest = std::max(longest, delays.back());
    }
    // Taps read this copy, so they don't echo one another.
    const std::vector<float> dry = wave.samples;
    wave.samples.resize(dry.size() + longest, 0.0f);
    for (size_t t = 0; t < delays.size() && t < gains.size(); ++t)
        for (size_t i = 0; i < dry.size(); ++i)
            wave.samples[i + delays[t]] += dry[i] * gains[t];
}

void saturate(CWave& wave, float drive) {
    float peak = peakof(wave.samples);
    if (peak <= 0) return;
    // Dividing by tanh(drive) keeps the peak in place while quieter samples rise: at drive 2, half
    // the peak becomes about 0.79 of it.
    for (float& v : wave.samples)
        v = std::tanh(drive * v / peak) / std::tanh(drive) * peak;
}

void fadeout(CWave& wave, float fade_ms) {
    size_t n = std::min(wave.samples.size(), static_cast<size_t>(fade_ms * wave.rate / 1000.0f));
    size_t start = wave.samples.size() - n;
    // Using i + 1 makes the final sample exactly 0.
    for (size_t i = 0; i < n; ++i)
        wave.samples[start + i] *= 1.0f - static_cast<float>(i + 1) / n;
}

void setloudness(CWave& wave, float rms_db, float ceiling_db) {
    if (wave.samples.empty()) return;
    double energy = 0;
    for (float v : wave.samples)
        energy += static_cast<double>(v) * v;
    const float rms = static_cast<float>(std::sqrt(energy / wave.samples.size()));
    const float peak = peakof(wave.samples);
    if (rms <= 0 || peak <= 0) return;
    // The smaller gain wins: RMS 0.1 aiming at 0.2 allows 2, but peak 0.8 under ceiling 0.9 allows
    // only 1.125.
    const float gain = std::min(fromdb(rms_db) / rms, fromdb(ceiling_db) / peak);
    for (float& v : wave.samples)
        v *= gain;
}
