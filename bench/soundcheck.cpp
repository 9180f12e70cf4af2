// Plays every game sound alone through SDL's disk audio driver, as the game opens
// the sound device, and compares the recording with the decoded file: the sound must
// come out as long as it is and at its pitch. One JSON line per sound on stdout.
//
//   cd data && bopfray_soundcheck > soundcheck.json
#include "platform/fsound.h"
#include "platform/sounddecode.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <glob.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The rate SDL runs the device at when the game asks for 44000 Hz; the disk driver
// records at it.
const int DEVICE_RATE = 44100;
const int WINDOW = 2048; // frames compared to find where a part of the sound lies
const int SEARCH = 300;  // frames searched either side of the expected place

std::vector<float> readleft(const char* path) {
    std::vector<float> out;
    FILE* f = fopen(path, "rb");
    if (!f) return out;
    Sint16 frame[2];
    while (fread(frame, sizeof frame, 1, f) == 1)
        out.push_back(frame[0]);
    fclose(f);
    return out;
}

// The decoded sound's first channel at the device rate, by linear interpolation: a
// reference made without the sound layer's own conversion.
std::vector<float> reference(const CSoundPcm& pcm) {
    size_t frames = pcm.samples.size() / pcm.channels;
    size_t outframes = static_cast<size_t>(frames * static_cast<double>(DEVICE_RATE) / pcm.rate);
    std::vector<float> out(outframes);
    for (size_t i = 0; i < outframes; ++i) {
        double pos = i * static_cast<double>(pcm.rate) / DEVICE_RATE;
        size_t j = static_cast<size_t>(pos);
        double frac = pos - j;
        float a = pcm.samples[j * pcm.channels];
        float b = j + 1 < frames ? pcm.samples[(j + 1) * pcm.channels] : 0.0f;
        out[i] = static_cast<float>(a + (b - a) * frac);
    }
    return out;
}

// First and last frame louder than a fiftieth of the peak.
void span(const std::vector<float>& v, size_t& first, size_t& last) {
    float peak = 0.0f;
    for (float x : v)
        peak = std::fmax(peak, std::fabs(x));
    first = v.size();
    last = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i]) > peak / 50.0f) {
            if (first == v.size()) first = i;
            last = i;
        }
}

// Normalised correlation of ref[at..at+n) with rec[at+lag..).
double correlate(const std::vector<float>& ref, const std::vector<float>& rec, long at, long lag,
                 long n) {
    double xy = 0, xx = 0, yy = 0;
    for (long i = 0; i < n; ++i) {
        long r = at + lag + i;
        if (at + i < 0 || at + i >= static_cast<long>(ref.size())) continue;
        double y = r >= 0 && r < static_cast<long>(rec.size()) ? rec[r] : 0.0;
        double x = ref[at + i];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The lag near guess at which rec best matches ref's window at `at`.
long bestlag(const std::vector<float>& ref, const std::vector<float>& rec, long at, long guess,
             double* score) {
    long best = guess;
    *score = -2.0;
    for (long lag = guess - SEARCH; lag <= guess + SEARCH; ++lag) {
        double c = correlate(ref, rec, at, lag, WINDOW);
        if (c > *score) {
            *score = c;
            best = lag;
        }
    }
    return best;
}

bool checksound(const char* path, const std::string& recording) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    if (FSOUND_Init(44000, 64, 0) != 1) return false;
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path, 0, 0, 0);
    if (!sample) return false;
    SDL_Delay(100);
    FSOUND_PlaySound(FSOUND_FREE, sample);
    SDL_Delay(50);
    while (Mix_Playing(-1))
        SDL_Delay(10);
    SDL_Delay(150); // the last buffers reach the file
    FSOUND_Close();

    CSoundPcm pcm;
    if (!decodemp3(path, pcm)) return false;
    std::vector<float> ref = reference(pcm), rec = readleft(recording.c_str());
    size_t rf, rl, cf, cl;
    span(ref, rf, rl);
    span(rec, cf, cl);
    if (rf >= rl || cf >= cl || rl - rf < 3 * WINDOW) return false;
    double lengthratio = static_cast<double>(cl - cf) / static_cast<double>(rl - rf);
    double s1, s2;
    long start = bestlag(ref, rec, static_cast<long>(rf), static_cast<long>(cf - rf), &s1);
    long end = bestlag(ref, rec, static_cast<long>(rl) - WINDOW, start, &s2);
    double match = correlate(ref, rec, static_cast<long>(rf), start, static_cast<long>(rl - rf));
    long drift = end - start;
    bool ok = std::fabs(lengthratio - 1.0) <= 0.005 && std::labs(drift) <= 2 && match > 0.9;
    printf("{\"sound\": \"%s\", \"rate\": %d, \"lengthratio\": %.5f, \"drift\": %ld, "
           "\"match\": %.4f, \"ok\": %s}\n",
           path, pcm.rate, lengthratio, drift, match, ok ? "true" : "false");
    return ok;
}

} // namespace

int main() {
    glob_t files;
    if (glob("sfx/*.mp3", 0, nullptr, &files) != 0) {
        fprintf(stderr, "soundcheck: no sfx/*.mp3 here\n");
        return 1;
    }
    std::string recording =
        std::string(P_tmpdir) + "/bopfray-soundcheck-" + std::to_string(getpid()) + ".raw";
    bool allok = true;
    for (size_t i = 0; i < files.gl_pathc; ++i)
        if (!checksound(files.gl_pathv[i], recording)) {
            allok = false;
            fprintf(stderr, "soundcheck: %s failed\n", files.gl_pathv[i]);
        }
    globfree(&files);
    remove(recording.c_str());
    return allok ? 0 : 1;
}
