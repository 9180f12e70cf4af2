// The generated sound effects: every file the game loads is there, decodes, is audible,
// leaves room for the others it plays with, and starts at once; the mix is balanced.
#include "platform/fsound.h"
#include "platform/sounddecode.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Loudness of a decoded effect: RMS over the whole sound and over its loudest 100 ms,
// both in dBFS.
struct CLoudness {
    double whole, loudest;
};

CLoudness loudness(const CSoundPcm& pcm) {
    double energy = 0;
    for (Sint16 v : pcm.samples)
        energy += static_cast<double>(v) * v;
    const size_t n = std::max<size_t>(1, pcm.rate / 10);
    double window = 0, best = 0;
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        window += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
        if (i >= n) window -= static_cast<double>(pcm.samples[i - n]) * pcm.samples[i - n];
        best = std::max(best, window);
    }
    auto dbfs = [](double meansquare) { return 10 * std::log10(meansquare / (32767.0 * 32767.0)); };
    return {dbfs(energy / std::max<size_t>(1, pcm.samples.size())), dbfs(best / n)};
}

} // namespace

TEST(Sounds, EveryEffectLoadsAndIsAudibleWithHeadroomAndImmediate) {
    struct Row {
        const char* file;
        double minseconds, maxseconds; // a length that fits what it is
    } rows[] = {
        {"doublekill.mp3", 0.5, 2.0}, {"multikill.mp3", 0.5, 2.0}, {"killingspree.mp3", 0.5, 2.0},
        {"ultrakill.mp3", 0.5, 2.0},  {"rampage.mp3", 0.4, 2.0},   {"monsterkill.mp3", 0.5, 2.0},
        {"dominating.mp3", 0.5, 2.0}, {"godlike.mp3", 0.4, 2.0},   {"unstoppable.mp3", 0.5, 2.0},
        {"perfect.mp3", 0.4, 2.0},    {"mip.mp3", 0.12, 0.3},      {"jump.mp3", 0.1, 0.2},
        {"excellent.mp3", 0.4, 2.0},  {"prepare.mp3", 0.7, 2.5},
    };
    std::set<std::string> contents; // no two effects may be the same recording
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string path = std::string(BOPFRAY_DATA_DIR) + "/sfx/" + row.file;
        std::string bytes = readfile(path);
        ASSERT_FALSE(bytes.empty()) << path;
        EXPECT_TRUE(contents.insert(bytes).second);
        EXPECT_NE(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0), nullptr);

        CSoundPcm pcm;
        ASSERT_TRUE(decodemp3(path.c_str(), pcm));
        ASSERT_EQ(pcm.channels, 1);
        int peak = 0;
        double energy = 0;
        for (size_t i = 0; i < pcm.samples.size(); ++i) {
            int v = std::abs(static_cast<int>(pcm.samples[i]));
            peak = std::max(peak, v);
            energy += static_cast<double>(v) * v;
        }
        size_t onset = 0; // the first sample within 20 dB of the peak
        while (onset < pcm.samples.size() &&
               std::abs(static_cast<int>(pcm.samples[onset])) * 10 <= peak)
            onset++;
        double seconds = static_cast<double>(pcm.samples.size()) / pcm.rate;
        double rms = std::sqrt(energy / pcm.samples.size());
        EXPECT_GE(seconds, row.minseconds);
        EXPECT_LE(seconds, row.maxseconds);
        // Several effects play at once in a busy match: none alone comes near full scale.
        EXPECT_LT(peak, 32767 * 0.4) << "louder than -8 dBFS";
        EXPECT_GT(peak, 32767 * 0.05) << "quieter than -26 dBFS";
        EXPECT_GT(rms, 32767 * 0.015) << "hardly any sound";
        EXPECT_LT(onset * 1000.0 / pcm.rate, 15.0) << "starts with silence (ms)";
    }
    FSOUND_Close();
}

// The stomp and every announcement stand clearly above the jump, which is heard several
// times a second; the stomp by 6 dB at least.
TEST(Sounds, StompAndAnnouncerSitAboveTheJump) {
    auto load = [](const char* name) {
        CSoundPcm pcm;
        EXPECT_TRUE(decodemp3((std::string(BOPFRAY_DATA_DIR) + "/sfx/" + name).c_str(), pcm))
            << name;
        return loudness(pcm);
    };
    const CLoudness jump = load("jump.mp3");
    const CLoudness stomp = load("mip.mp3");
    EXPECT_GE(stomp.whole - jump.whole, 6.0);
    EXPECT_GE(stomp.loudest - jump.loudest, 6.0);
    for (const char* voice :
         {"doublekill.mp3", "multikill.mp3", "killingspree.mp3", "ultrakill.mp3", "rampage.mp3",
          "monsterkill.mp3", "dominating.mp3", "godlike.mp3", "unstoppable.mp3", "perfect.mp3",
          "excellent.mp3", "prepare.mp3"}) {
        SCOPED_TRACE(voice);
        EXPECT_GE(load(voice).loudest - jump.loudest, 6.0);
    }
}
