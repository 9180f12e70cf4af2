// The music player: what SDL_mixer's music channel really sends to the device (SDL's
// disk driver writes it to a file) as the switches, the pause and the volume change;
// nothing while music is not allowed; a track that will not load is said once.
// Broken tracks are refused or play what they hold.
#include "oggfile.h"
#include "platform/fsound.h"
#include "platform/music.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int TONE_RATE = 22050;       // the tracks' rate
const double TONE_HZ = 441.0;      // fifty samples a cycle: a one-second loop without a seam
const double TONE_LEVEL = 0.25;    // peak, of full scale
const double TONE_RMS_DB = -15.05; // a sine's RMS sits 3 dB under its peak of -12 dBFS

// A one-second Ogg Vorbis sine, looped as a track.
std::string writetone(const CTempDir& dir) {
    std::vector<float> s(TONE_RATE);
    for (size_t i = 0; i < s.size(); i++)
        s[i] =
            static_cast<float>(TONE_LEVEL * std::sin(6.283185307179586 * TONE_HZ * i / TONE_RATE));
    std::vector<unsigned char> ogg = encodeogg(s, TONE_RATE, 1, 0.5f);
    dir.write("tone.ogg", std::string(ogg.begin(), ogg.end()));
    return dir.file("tone.ogg");
}

long filesize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The device's output so far, in bytes; waits until it has grown by at least bytes
// (at most five seconds).
long waitfor(const std::string& path, long from, long bytes) {
    const Uint32 start = SDL_GetTicks();
    while (filesize(path) < from + bytes && SDL_GetTicks() - start < 5000)
        SDL_Delay(5);
    return filesize(path);
}

// RMS in dBFS of one channel of the stereo 16-bit output between two byte offsets.
double rmsdb(const std::string& mixed, long from, long to, int channel) {
    double energy = 0;
    size_t n = 0;
    for (long at = from + channel * 2; at + 1 < to && at + 1 < static_cast<long>(mixed.size());
         at += 4) {
        const Sint16 v = static_cast<Sint16>(static_cast<unsigned char>(mixed[at]) |
                                             static_cast<unsigned char>(mixed[at + 1]) << 8);
        energy += static_cast<double>(v) * v;
        n++;
    }
    if (n == 0 || energy == 0) return -INFINITY;
    return 10 * std::log10(energy / n / (32768.0 * 32768.0));
}

} // namespace

TEST(Music, WhatTheDeviceGetsFollowsTheSwitchesThePauseAndTheVolume) {
    CTempDir dir;
    const std::string tone = writetone(dir), out = dir.file("mixed.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();

    struct Phase {
        const char* shows;
        void (*change)(const std::string& tone);
        bool playing;
        double db; // RMS of each channel; -INFINITY for silence
    } phases[] = {
        {"wanted but not allowed: silence", [](const std::string& t) { setmusictrack(t.c_str()); },
         false, -INFINITY},
        {"allowed: the track at its own level", [](const std::string&) { allowmusic(true); }, true,
         TONE_RMS_DB},
        {"paused: a quarter of it", [](const std::string&) { lowermusic(true); }, true,
         TONE_RMS_DB - 12.04},
        {"unpaused at half volume",
         [](const std::string&) {
             lowermusic(false);
             setmusicvolume(50);
         },
         true, TONE_RMS_DB - 6.02},
        {"switched off: silence again", [](const std::string&) { allowmusic(false); }, false,
         -INFINITY},
        {"on again, and no track wanted: silence",
         [](const std::string&) {
             allowmusic(true);
             setmusictrack(nullptr);
         },
         false, -INFINITY},
    };
    const long PHASE = 44100 * 4 / 2;  // half a second of the device's stereo 16-bit output
    const long SETTLE = 44100 * 4 / 8; // an eighth of a second left out after each change
    struct Span {
        long from, to;
    } spans[sizeof phases / sizeof phases[0]];
    long at = waitfor(out, 0, SETTLE);
    int i = 0;
    for (const Phase& p : phases) {
        p.change(tone);
        EXPECT_EQ(musicplaying() != nullptr, p.playing) << p.shows;
        const long settled = waitfor(out, at, SETTLE);
        at = waitfor(out, settled, PHASE);
        spans[i++] = {settled, at};
    }
    setmusicvolume(100);
    allowmusic(false);
    FSOUND_Close();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");

    const std::string mixed = readfile(out);
    // From the start of the track to the end of its half-volume phase it played for
    // over a second: round its loop at least once, with no gap where it came round.
    // A sine at these levels stays near zero for a sample or two at each crossing.
    size_t longestquiet = 0, quiet = 0;
    for (long at = spans[1].from; at + 1 < spans[3].to && at + 1 < static_cast<long>(mixed.size());
         at += 4) {
        const Sint16 v = static_cast<Sint16>(static_cast<unsigned char>(mixed[at]) |
                                             static_cast<unsigned char>(mixed[at + 1]) << 8);
        quiet = std::abs(v) < 200 ? quiet + 1 : 0;
        longestquiet = std::max(longestquiet, quiet);
    }
    EXPECT_GT(spans[3].to - spans[1].from, 44100 * 4) << "the track did not come round";
    EXPECT_LE(longestquiet, 4u) << "a gap in the music (frames)";
    i = 0;
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.shows);
        const Span s = spans[i++];
        ASSERT_GE(static_cast<long>(mixed.size()), s.to) << "the device wrote less than it said";
        for (int channel = 0; channel < 2; channel++) {
            const double db = rmsdb(mixed, s.from, s.to, channel);
            if (std::isinf(p.db))
                EXPECT_TRUE(std::isinf(db)) << db << " dBFS where silence was due";
            else
                EXPECT_NEAR(db, p.db, 1.0);
        }
    }
}

TEST(Music, NothingPlaysWithoutADeviceAndATrackThatWillNotLoadIsSaidOnce) {
    CTempDir dir;
    const std::string tone = writetone(dir);
    // Before the sound layer opened a device: asked to play, the player stays silent.
    std::string said = capturelog([&] {
        allowmusic(true);
        setmusictrack(tone.c_str());
        EXPECT_EQ(musicplaying(), nullptr);
        allowmusic(false);
    });
    EXPECT_EQ(said, "");

    ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError(); // ctest's dummy driver
    const std::string missing = dir.file("nowhere.ogg");
    said = capturelog([&] {
        setmusictrack(missing.c_str());
        allowmusic(true);
        EXPECT_EQ(musicplaying(), nullptr);
        allowmusic(false);
        allowmusic(true); // asked again: the same failure goes unsaid
        setmusictrack(tone.c_str());
        EXPECT_STREQ(musicplaying(), tone.c_str()) << "a good track after a bad one plays";
        setmusictrack(tone.c_str());
        EXPECT_STREQ(musicplaying(), tone.c_str()) << "asked for again, it goes on";
        setmusictrack(nullptr);
        EXPECT_EQ(musicplaying(), nullptr);
        allowmusic(false);
    });
    EXPECT_EQ(said.find("music: cannot play " + missing), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once:\n" << said;

    // Broken files: garbage is refused like a missing file; a track of the game cut in
    // half plays what it holds.
    const std::string whole = readfile(std::string(BOPFRAY_DATA_DIR) + "/music/menu.ogg");
    ASSERT_GT(whole.size(), 20000u);
    dir.write("garbage.ogg", std::string(5000, '\x5a'));
    dir.write("empty.ogg", "");
    dir.write("halved.ogg", whole.substr(0, whole.size() / 2));
    struct Row {
        const char* file;
        bool plays;
    } rows[] = {{"garbage.ogg", false}, {"empty.ogg", false}, {"halved.ogg", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        said = capturelog([&] {
            allowmusic(true);
            setmusictrack(dir.file(r.file).c_str());
            EXPECT_EQ(musicplaying() != nullptr, r.plays);
            setmusictrack(nullptr);
            allowmusic(false);
        });
        EXPECT_EQ(said.find("music: cannot play") == 0, !r.plays) << said;
    }
    FSOUND_Close();
}
