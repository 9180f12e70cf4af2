// The generated sound effects: every file the game loads is there, decodes, and is
// loud, unclipped and starts at once.
#include "platform/fsound.h"
#include "platform/sounddecode.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

TEST(Sounds, EveryEffectLoadsAndIsLoudUnclippedAndImmediate) {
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
        size_t onset = pcm.samples.size(); // first sample above -20 dBFS
        for (size_t i = 0; i < pcm.samples.size(); ++i) {
            int v = std::abs(static_cast<int>(pcm.samples[i]));
            peak = std::max(peak, v);
            energy += static_cast<double>(v) * v;
            if (onset == pcm.samples.size() && v > 3277) onset = i;
        }
        double seconds = static_cast<double>(pcm.samples.size()) / pcm.rate;
        double rms = std::sqrt(energy / pcm.samples.size());
        EXPECT_GE(seconds, row.minseconds);
        EXPECT_LE(seconds, row.maxseconds);
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(peak, 32767 * 0.63) << "quieter than -4 dBFS"; // normalised near -2 dBFS
        EXPECT_GT(rms, 32767 * 0.03) << "hardly any sound";
        EXPECT_LT(onset * 1000.0 / pcm.rate, 15.0) << "starts with silence (ms)";
    }
    FSOUND_Close();
}
