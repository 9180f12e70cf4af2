// The sound layer: MP3 decoding, resampling to the mixer, playing, and the silent
// fallback without a device. Fixtures are sines encoded by the lame program.
#include "platform/fsound.h"
#include "platform/sounddecode.h"
#include "support/soundfixture.h"
#include "support/testsupport.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// What one channel of interleaved 16-bit audio holds between its first and last
// non-zero sample.
struct CToneStats {
    size_t first = 0, frames = 0; // start and length of the sounding span
    double hz = 0;                // tone from zero crossings, at the given rate
    int peak = 0;
};

CToneStats tonestats(const Sint16* s, size_t frames, int channels, int channel, int rate) {
    CToneStats t;
    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        int v = s[i * channels + channel];
        if (v == 0) continue;
        if (first == frames) first = i;
        last = i;
        t.peak = std::max(t.peak, std::abs(v));
    }
    if (first == frames) return t;
    // Crossings with hysteresis, so the coding noise around zero at the ends adds none.
    const int threshold = t.peak / 4;
    size_t crossings = 0;
    int side = 0; // -1 below -threshold, +1 above +threshold, 0 not yet
    for (size_t i = first; i <= last; ++i) {
        int v = s[i * channels + channel];
        int now = v > threshold ? 1 : v < -threshold ? -1 : side;
        if (side && now != side) ++crossings;
        side = now;
    }
    t.first = first;
    t.frames = last - first + 1;
    t.hz = crossings / 2.0 / (static_cast<double>(t.frames) / rate);
    return t;
}

// Chooses the SDL audio driver for the lifetime of the object; ctest's dummy after.
class CAudioDriver {
  public:
    CAudioDriver(const char* driver, const std::string& diskfile = "") {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!diskfile.empty()) setenv("SDL_DISKAUDIOFILE", diskfile.c_str(), 1);
    }
    ~CAudioDriver() {
        FSOUND_Close();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

} // namespace

TEST(Fsound, DecodesAndResamplesEveryRateAndLayout) {
    struct Row {
        const char* shows;
        int rate, channels;
    } rows[] = {
        {"mono 22050 Hz is doubled in length and copied to both sides", 22050, 1},
        {"stereo 22050 Hz keeps left and right apart", 22050, 2},
        {"mono 44100 Hz is resampled slightly down", 44100, 1},
        {"stereo 44100 Hz", 44100, 2},
        {"mono 48000 Hz", 48000, 1},
        {"stereo 48000 Hz is resampled down", 48000, 2},
    };
    const double seconds = 0.5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        std::string path = sinemp3(row.rate, row.channels, seconds);
        ASSERT_FALSE(path.empty());

        CSoundPcm pcm;
        ASSERT_TRUE(decodemp3(path.c_str(), pcm));
        EXPECT_EQ(pcm.rate, row.rate);
        EXPECT_EQ(pcm.channels, row.channels);
        // The encoder's delay and padding are removed: exactly the frames encoded.
        EXPECT_EQ(pcm.samples.size(), static_cast<size_t>(row.rate * seconds) * row.channels);

        // The rate the design asks for, and the one the device really runs at.
        for (int target : {44000, 44100}) {
            SCOPED_TRACE(target);
            std::vector<Uint8> bytes;
            ASSERT_TRUE(convertpcm(pcm, target, AUDIO_S16SYS, 2, bytes));
            const Sint16* out = reinterpret_cast<const Sint16*>(bytes.data());
            size_t frames = bytes.size() / 4;
            EXPECT_NEAR(static_cast<double>(frames), target * seconds, target * seconds * 0.01);
            double righthz = row.channels == 2 ? RIGHT_HZ : LEFT_HZ;
            for (int c = 0; c < 2; ++c) {
                CToneStats t = tonestats(out, frames, 2, c, target);
                EXPECT_NEAR(t.hz, c == 0 ? LEFT_HZ : righthz, 5.0) << "channel " << c;
                EXPECT_NEAR(t.peak, FIXTURE_AMPLITUDE * 32767, 0.1 * 32767) << "channel " << c;
            }
        }

        EXPECT_NE(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0), nullptr);
    }
    FSOUND_Close();
}

// A sound at half the mixer's rate is doubled in length, and the samples put between
// its own lie on the same wave: compared with the tone sampled at the mixer's rate.
TEST(Fsound, DoublingTheRateKeepsTheWave) {
    struct Row {
        const char* shows;
        double hz;
        double tolerance; // largest error inside the sound, in full scales
        int inchannels, outchannels;
    } rows[] = {
        {"a low tone, mono to stereo", 440.0, 0.002, 1, 2},
        {"a voice's upper range", 3000.0, 0.01, 1, 2},
        {"stereo stays stereo", 1000.0, 0.003, 2, 2},
        {"stereo mixed to mono", 1000.0, 0.003, 2, 1},
    };
    const int rate = 22050, frames = 2205;
    const double amplitude = 0.5 * 32767;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        CSoundPcm pcm;
        pcm.rate = rate;
        pcm.channels = row.inchannels;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < row.inchannels; ++c)
                pcm.samples.push_back(static_cast<Sint16>(
                    std::lround(amplitude * std::sin(2.0 * M_PI * row.hz * i / rate))));
        std::vector<Uint8> bytes;
        ASSERT_TRUE(convertpcm(pcm, 2 * rate, AUDIO_S16SYS, row.outchannels, bytes));
        ASSERT_EQ(bytes.size(), static_cast<size_t>(2 * frames * row.outchannels * 2));
        const Sint16* out = reinterpret_cast<const Sint16*>(bytes.data());
        double worst = 0.0;
        // The filter's reach at both ends meets silence, so only the inside is compared.
        for (int i = 40; i < 2 * frames - 40; ++i) {
            double ideal = amplitude * std::sin(2.0 * M_PI * row.hz * i / (2.0 * rate));
            for (int c = 0; c < row.outchannels; ++c)
                worst = std::max(worst, std::fabs(out[i * row.outchannels + c] - ideal) / 32767);
        }
        EXPECT_LT(worst, row.tolerance);
    }
}

TEST(Fsound, RejectsWhatIsNoMp3Sample) {
    CTempDir dir;
    dir.write("empty.mp3", "");
    dir.write("text.mp3", "this is a text file and no sound at all\n");
    std::string noise;
    unsigned state = 12345; // a fixed seed: the same bytes every run
    for (int i = 0; i < 8192; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    dir.write("noise.mp3", noise);
    dir.write("wave.mp3", sinewav(44100, 2, 0.2));
    std::string good = readfile(sinemp3(44100, 1, 0.5));
    ASSERT_GT(good.size(), 600u);
    dir.write("cut.mp3", good.substr(0, 300)); // the info frame and part of the first
    dir.write("folder/inner.txt", "x");

    struct Row {
        const char* shows;
        std::string path;
    } rows[] = {
        {"a missing file", dir.file("missing.mp3")},
        {"an empty file ends cleanly with no audio", dir.file("empty.mp3")},
        {"a text file renamed to .mp3", dir.file("text.mp3")},
        {"random bytes", dir.file("noise.mp3")},
        {"a WAV file renamed to .mp3", dir.file("wave.mp3")},
        {"an MP3 cut before its first audio frame ends", dir.file("cut.mp3")},
        {"a folder", dir.file("folder")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, row.path.c_str(), 0, 0, 0), nullptr);
    }
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, nullptr, 0, 0, 0), nullptr);
    FSOUND_Close();
}

TEST(Fsound, KeepsOnlyTheFirstThirtySecondsOfALongFile) {
    std::string path = sinemp3(22050, 1, SOUND_MAXSECONDS + 2);
    ASSERT_FALSE(path.empty());
    CSoundPcm pcm;
    ASSERT_TRUE(decodemp3(path.c_str(), pcm));
    EXPECT_EQ(pcm.samples.size(), static_cast<size_t>(SOUND_MAXSECONDS * 22050));
}

TEST(Fsound, PlayedSampleReachesTheOutput) {
    CTempDir dir;
    std::string out = dir.file("mixed.raw");
    std::string path = sinemp3(48000, 2, 0.3);
    ASSERT_FALSE(path.empty());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    {
        CAudioDriver driver("disk", out);
        ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();
        ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
        ASSERT_NE(sample, nullptr);
        SDL_Delay(100); // silence first: nothing sounds before the play call
        EXPECT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
        Uint32 start = SDL_GetTicks();
        while (Mix_Playing(-1) && SDL_GetTicks() - start < 3000)
            SDL_Delay(10);
        EXPECT_EQ(Mix_Playing(-1), 0);
        SDL_Delay(100); // let the device write out the last buffer
    }
    // Mixed at the device's own rate, so SDL has nothing left to resample.
    ASSERT_EQ(rate, 44100);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);
    std::string mixed = readfile(out);
    const Sint16* s = reinterpret_cast<const Sint16*>(mixed.data());
    size_t frames = mixed.size() / 4;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        CToneStats t = tonestats(s, frames, 2, c, rate);
        EXPECT_GT(t.first, 0u);
        EXPECT_NEAR(static_cast<double>(t.frames), 0.3 * rate, 0.02 * rate);
        EXPECT_NEAR(t.hz, c == 0 ? LEFT_HZ : RIGHT_HZ, 10.0);
        EXPECT_NEAR(t.peak, FIXTURE_AMPLITUDE * 32767, 0.1 * 32767);
    }
}

TEST(Fsound, SixtyFourSoundsOverlapAndTheNextIsDropped) {
    std::string path = sinemp3(44100, 1, 2.0); // long enough to outlast the loop
    ASSERT_FALSE(path.empty());
    CAudioDriver driver("dummy");
    ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
    ASSERT_NE(sample, nullptr);
    std::vector<bool> used(64, false);
    for (int i = 0; i < 64; ++i) {
        int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
        ASSERT_TRUE(channel >= 0 && channel < 64) << "play " << i << " got " << channel;
        EXPECT_FALSE(used[channel]) << "channel " << channel << " handed out twice";
        used[channel] = true;
    }
    EXPECT_EQ(Mix_Playing(-1), 64);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
    FSOUND_Close();
    FSOUND_Close(); // a second close does nothing
}

TEST(Fsound, WithoutAnAudioDeviceSamplesLoadAndPlaySilently) {
    std::string path = sinemp3(22050, 1, 0.5);
    ASSERT_FALSE(path.empty());
    {
        CAudioDriver driver("no-such-driver");
        EXPECT_EQ(FSOUND_Init(44000, 64, 0), 0);
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
        EXPECT_NE(sample, nullptr);
        EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
        FSOUND_Close();
    }
    // A failed start leaves nothing behind that stops the next one.
    CAudioDriver driver("dummy");
    EXPECT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
    EXPECT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
}

// No device: one line with SDL's reason, samples still load, and each later reopen
// tries again, saying nothing when it fails the same way; once a device plays, a
// reopen leaves it and what it plays alone.
TEST(Fsound, WithoutADeviceTheGameSaysWhyAndTriesAgainAtEachReopen) {
    std::string path = sinemp3(22050, 1, 2.0); // plays longer than the checks take
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(FSOUND_Reopen()) << "nothing to reopen before FSOUND_Init";
    EXPECT_EQ(FSOUND_NoDevice(), nullptr) << "no claim before FSOUND_Init";
    CAudioDriver driver("no-such-driver");
    std::string said = capturelog([] { EXPECT_EQ(FSOUND_Init(44000, 64, 0), 0); });
    EXPECT_EQ(said, "sound: no device (Audio target 'no-such-driver' not available), playing "
                    "silent\n");
    ASSERT_NE(FSOUND_NoDevice(), nullptr);
    EXPECT_STREQ(FSOUND_NoDevice(), "Audio target 'no-such-driver' not available");
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
    ASSERT_NE(sample, nullptr);

    said = capturelog([] { EXPECT_FALSE(FSOUND_Reopen()); });
    EXPECT_EQ(said, "") << "the same failure again is not said again";
    setenv("SDL_AUDIODRIVER", "also-missing", 1);
    said = capturelog([] { EXPECT_FALSE(FSOUND_Reopen()); });
    EXPECT_EQ(said, "sound: no device (Audio target 'also-missing' not available), playing "
                    "silent\n");

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    said = capturelog([] { EXPECT_TRUE(FSOUND_Reopen()); });
    EXPECT_EQ(said, "sound: device open\n");
    EXPECT_EQ(FSOUND_NoDevice(), nullptr);
    ASSERT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0) << "a sample loaded in silence plays";
    said = capturelog([] { EXPECT_TRUE(FSOUND_Reopen()); });
    EXPECT_EQ(said, "");
    EXPECT_EQ(Mix_Playing(-1), 1) << "a reopen with a device playing stopped its sounds";
}

// A device that stops (its file cannot be written, as a sound server that dies) is noticed, the
// game goes on silently, and the next reopen opens a device again, or says why not.
TEST(Fsound, ADeviceThatStopsIsOpenedAgainAtTheNextReopen) {
    std::string path = sinemp3(44100, 2, 0.3);
    ASSERT_FALSE(path.empty());
    struct Row {
        const char* shows;
        const char* next; // the driver for the reopen
        bool opens;
        const char* said;
    } rows[] = {
        {"the next device opens", "dummy", true,
         "sound: the device stopped, opening it again\nsound: device open\n"},
        {"no device for now", "no-such-driver", false,
         "sound: the device stopped, opening it again\n"
         "sound: no device (Audio target 'no-such-driver' not available), playing silent\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        CAudioDriver driver("disk", "/dev/full");
        ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
        ASSERT_NE(sample, nullptr);
        Uint32 start = SDL_GetTicks();
        while (!FSOUND_NoDevice() && SDL_GetTicks() - start < 5000)
            SDL_Delay(20);
        ASSERT_NE(FSOUND_NoDevice(), nullptr) << "the full disk was not noticed";
        EXPECT_STREQ(FSOUND_NoDevice(), "the device stopped");
        EXPECT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0) << "playing on goes on silently";

        setenv("SDL_AUDIODRIVER", row.next, 1);
        std::string said = capturelog([&] { EXPECT_EQ(FSOUND_Reopen(), row.opens); });
        EXPECT_EQ(said, row.said);
        EXPECT_EQ(FSOUND_NoDevice() == nullptr, row.opens);
        EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample) >= 0, row.opens);
    }
}

namespace {

// The audio a loaded sample plays, read back from the mixer's channel.
std::string playedbytes(FSOUND_SAMPLE* sample) {
    int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    Mix_Chunk* chunk = channel >= 0 ? Mix_GetChunk(channel) : nullptr;
    if (channel >= 0) Mix_HaltChannel(channel);
    return chunk ? std::string(reinterpret_cast<const char*>(chunk->abuf), chunk->alen) : "";
}

} // namespace

// Sounds decoded ahead on worker threads load exactly as when decoded at their turn; a
// file that fails still fails at its own load, files not asked for ahead and a second
// load of one path decode as before, and closing with results not taken ends cleanly.
TEST(Fsound, PrefetchedSoundsLoadAsTheyWouldAtTheirTurn) {
    CTempDir dir;
    dir.write("a.mp3", readfile(sinemp3(22050, 1, 0.4)));
    dir.write("b.mp3", readfile(sinemp3(44100, 2, 0.3)));
    dir.write("text.mp3", "no sound\n");
    const std::string a = dir.file("a.mp3"), b = dir.file("b.mp3");
    const std::string text = dir.file("text.mp3"), missing = dir.file("missing.mp3");

    CAudioDriver driver("dummy");
    ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();
    std::map<std::string, std::string> plain; // each file decoded at its load
    for (const std::string* path : {&a, &b})
        plain[*path] = playedbytes(FSOUND_Sample_Load(FSOUND_FREE, path->c_str(), 0, 0, 0));
    ASSERT_FALSE(plain[a].empty());
    ASSERT_FALSE(plain[b].empty());

    const char* ahead[] = {a.c_str(), missing.c_str(), text.c_str(), b.c_str()};
    FSOUND_Sample_Prefetch(ahead, 4);
    struct Row {
        const char* shows;
        const std::string& path;
        bool loads;
    } rows[] = {
        {"the first file", a, true},
        {"a missing file fails at its turn", missing, false},
        {"a file that is no MP3 fails at its turn", text, false},
        {"a file asked for ahead loads after failures", b, true},
        {"a second load of one path decodes it again", a, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, row.path.c_str(), 0, 0, 0);
        ASSERT_EQ(sample != nullptr, row.loads);
        if (sample) {
            EXPECT_EQ(playedbytes(sample), plain[row.path]);
        }
    }

    // Results never taken are dropped at the close, and the layer starts afresh.
    FSOUND_Sample_Prefetch(ahead, 4);
    FSOUND_Close();
    ASSERT_EQ(FSOUND_Init(44000, 64, 0), 1) << SDL_GetError();
    FSOUND_Sample_Prefetch(ahead, 4);
    FSOUND_SAMPLE* later = FSOUND_Sample_Load(FSOUND_FREE, b.c_str(), 0, 0, 0);
    ASSERT_NE(later, nullptr) << "a path further down the list";
    EXPECT_EQ(playedbytes(later), plain[b]);
    FSOUND_Sample_Prefetch(nullptr, 0); // drops the rest
    EXPECT_EQ(playedbytes(FSOUND_Sample_Load(FSOUND_FREE, a.c_str(), 0, 0, 0)), plain[a]);
}
