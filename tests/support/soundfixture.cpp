#include "support/soundfixture.h"

#include "support/bytes.h"
#include "support/testsupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

std::string sinewav(int rate, int channels, double seconds) {
    long frames = std::lround(rate * seconds);
    long bytes = frames * channels * 2;
    std::string s = "RIFF";
    putle32(s, 36 + bytes);
    s += "WAVEfmt ";
    putle32(s, 16);
    putle16(s, 1);
    putle16(s, channels);
    putle32(s, rate);
    putle32(s, rate * channels * 2);
    putle16(s, channels * 2);
    putle16(s, 16);
    s += "data";
    putle32(s, bytes);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double hz = c == 0 ? LEFT_HZ : RIGHT_HZ;
            double v = FIXTURE_AMPLITUDE * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate);
            putle16(s, static_cast<int>(std::lround(v)));
        }
    return s;
}

// Folder of the encoded fixtures, shared by every test of this program.
static CTempDir& fixturedir() {
    static CTempDir dir;
    return dir;
}

std::string sinemp3(int rate, int channels, double seconds) {
    static std::map<std::string, std::string> made; // fixture key -> path
    std::string key = std::to_string(rate) + "-" + std::to_string(channels) + "-" +
                      std::to_string(std::lround(seconds * 1000));
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    CTempDir& dir = fixturedir();
    dir.write(key + ".wav", sinewav(rate, channels, seconds));
    // 128 kbit/s leaves room for the encoder-delay tag, so decoding is sample exact;
    // --resample keeps lame from choosing a lower rate of its own.
    char resample[32];
    snprintf(resample, sizeof resample, "%g", rate / 1000.0);
    std::string cmd = std::string("lame --quiet -b 128 --resample ") + resample + " " +
                      dir.file(key + ".wav") + " " + dir.file(key + ".mp3");
    std::string path = std::system(cmd.c_str()) == 0 ? dir.file(key + ".mp3") : "";
    made[key] = path;
    return path;
}
