// The music: the score format refuses what it cannot play, a score renders to the length
// it says and loops without a seam, the shipped tracks are what their scores make (the
// same bytes on every build), and they sit well under the announcer and the stomp.
#include "datafiles.h"
#include "musictrack.h"
#include "oggfile.h"
#include "platform/sounddecode.h"
#include "score.h"
#include "support/testsupport.h"
#include "synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string SCORES = std::string(BOPFRAY_SOURCE_DIR) + "/data/music/";
const std::string TRACKS = std::string(BOPFRAY_DATA_DIR) + "/music/";

// A bar of four quarter notes at 120 a minute lasts two seconds.
const char* const ONEBAR = "tempo 120\nvoice a sine\na: c4/4 e4 g4 c5 |\n";

TEST(MusicScore, AWellFormedScoreReadsAsWritten) {
    CScore score;
    std::string error;
    // The lead's first bar line comes only after two bars, while the drums have one after each: a
    // bar line may close several whole bars at once.
    ASSERT_TRUE(parsescore("# a comment line\n"
                           "tempo 90   # quarter notes a minute\n"
                           "meter 3\n"
                           "voice lead square gain=-20 attack=0 sustain=1 cutoff=1000\n"
                           "voice drums kit\n"
                           "phrase up a4/8 c#5 e5+a5/4\n"
                           "lead: @up*2 bb3/4. r/8 | g4/8t g4 g4 r/2 |\n"
                           "drums: k/4 s h | o/2 k/8 s/16 h | k/4 s s |\n",
                           score, error))
        << error;
    EXPECT_EQ(score.tempo, 90);
    EXPECT_EQ(score.meter, 3);
    // The ticks below follow from 48 to a quarter: an eighth is 24, a sixteenth 12, a dotted
    // quarter 72 and a triplet eighth 16. A bar of three quarters is 144, the whole score 432.
    EXPECT_EQ(score.length, 9 * SCORE_TICKS_PER_QUARTER) << "three bars of three quarters";
    ASSERT_EQ(score.voices.size(), 2u);
    const CScoreVoice& lead = score.voices[0];
    EXPECT_EQ(lead.wave, WAVE_SQUARE);
    EXPECT_FLOAT_EQ(lead.gain, -20.0f);
    EXPECT_FLOAT_EQ(lead.attack, 0.0f);
    EXPECT_FLOAT_EQ(lead.cutoff, 1000.0f);
    EXPECT_FLOAT_EQ(lead.decay, 100.0f) << "an unnamed setting keeps its start value";
    // Two passes of a three-note phrase, the b flat and three triplets make ten; rests are not
    // stored as notes, and a chord is one note with several pitches.
    ASSERT_EQ(lead.notes.size(), 10u);
    EXPECT_EQ(lead.notes[0].start, 0);
    EXPECT_EQ(lead.notes[0].length, 24);
    EXPECT_NEAR(lead.notes[0].pitch[0], 440.0f, 0.01f);
    EXPECT_EQ(lead.notes[1].length, 24) << "a note without a length takes the one before";
    EXPECT_NEAR(lead.notes[1].pitch[0], 554.365f, 0.01f);
    EXPECT_EQ(lead.notes[2].pitches, 2);
    EXPECT_NEAR(lead.notes[2].pitch[1], 880.0f, 0.01f);
    // One pass of the phrase is 24 + 24 + 48 = 96 ticks. The second ends at 192, the b flat fills
    // 72 more and the rest 24, which puts the next note at 288.
    EXPECT_EQ(lead.notes[3].start, 96) << "@up*2 plays the phrase again";
    EXPECT_EQ(lead.notes[6].length, 72) << "a dotted quarter";
    EXPECT_NEAR(lead.notes[6].pitch[0], 233.082f, 0.01f) << "b flat 3";
    EXPECT_EQ(lead.notes[7].start, 288) << "the rest left a gap";
    EXPECT_EQ(lead.notes[7].length, 16) << "a triplet eighth";
    EXPECT_EQ(lead.notes[9].start, 320) << "three triplet eighths make one quarter";
    const CScoreVoice& drums = score.voices[1];
    // Three, four and three strokes in the three bars. Index 6 is therefore the h that closes the
    // second bar: 96 + 24 + 12 + 12 = 144.
    ASSERT_EQ(drums.notes.size(), 10u);
    EXPECT_EQ(drums.notes[0].drum, DRUM_KICK);
    EXPECT_EQ(drums.notes[3].drum, DRUM_OPENHAT);
    EXPECT_EQ(drums.notes[6].length, 12) << "h takes the sixteenth before it";
}

TEST(MusicScore, MalformedScoresAreRefusedNamingTheLine) {
    const std::string head = "tempo 120\nvoice a sine\n";
    // Some rows need working out. A note without a length takes the one before, so c4/2 c4 c4 is 6
    // quarters, no whole number of bars of four. In the ten-minute row a bar lasts 2 s, and 64 *
    // 12 bars make 1536 s. In the last row the phrases hold 4, 256 and 16384 notes, and w would
    // need over a million; the refusal has to come at that line, though no voice plays it.
    struct Row {
        const char* what;
        std::string text;
        const char* said; // a part of the message
    } rows[] = {
        {"empty", "", "at the end: no tempo"},
        {"no voice", "tempo 100\n", "at the end: no voice"},
        {"tempo too slow", "tempo 39\n", "line 1: tempo takes"},
        {"tempo too fast", "tempo 301\n", "line 1: tempo takes"},
        {"tempo not a number", "tempo fast\n", "line 1: tempo takes"},
        {"tempo twice", "tempo 100\ntempo 110\n", "line 2: a second tempo"},
        {"meter zero", "meter 0\n", "line 1: meter takes"},
        {"meter after notes", head + "a: c4/1 |\nmeter 3\n", "line 4: the meter changes"},
        {"unknown statement", head + "volume 3\n", "line 3: not a statement: volume"},
        {"unknown wave", "tempo 120\nvoice a organ\n", "line 2: no such wave: organ"},
        {"voice twice", head + "voice a saw\n", "line 3: a second voice named a"},
        {"voice name with capitals", "tempo 120\nvoice Lead sine\n", "line 2: a voice's name"},
        {"unknown voice setting", "tempo 120\nvoice a sine warmth=3\n", "not a voice setting"},
        {"setting without a value", "tempo 120\nvoice a sine gain\n", "not a voice setting"},
        {"gain above 0 dB", "tempo 120\nvoice a sine gain=6\n", "gain out of range"},
        {"sustain above full", "tempo 120\nvoice a sine sustain=1.5\n", "sustain out of range"},
        {"a setting that is no number", "tempo 120\nvoice a sine attack=5ms\n", "out of range"},
        {"a setting that is nan", "tempo 120\nvoice a sine decay=nan\n", "out of range"},
        {"voice after notes", head + "a: c4/1 |\nvoice b saw\n", "line 4: a voice is named"},
        {"notes for no voice", head + "b: c4/1 |\n", "line 3: notes for a voice never named"},
        {"a pitch without octave", head + "a: c/1 |\n", "line 3: not a pitch"},
        {"an octave too high", head + "a: c9/1 |\n", "line 3: not a pitch"},
        {"a pitch letter past g", head + "a: h4/1 |\n", "line 3: not a pitch: h4"},
        {"a length of a third", head + "a: c4/3 |\n", "line 3: a length is"},
        {"a length of zero", head + "a: c4/0 |\n", "line 3: a length is"},
        {"a length too short", head + "a: c4/64 |\n", "line 3: a length is"},
        {"a short bar", head + "a: c4/4 c4 c4 |\n", "line 3: a reaches a bar line after 3"},
        {"a long bar", head + "a: c4/2 c4 c4 |\n", "line 3: a reaches a bar line after 6"},
        {"two bar lines in a row", head + "a: c4/1 | |\n", "after 0 quarter notes"},
        {"a chord ending in +", head + "a: c4+/1 |\n", "line 3: a chord ends in +"},
        {"a chord of seven", head + "a: c4+d4+e4+f4+g4+a4+b4/1 |\n", "more than 6 pitches"},
        {"a drum in a tonal voice", head + "a: k/1 |\n", "line 3: not a pitch: k"},
        {"a pitch in a kit", "tempo 120\nvoice d kit\nd: c4/1 |\n", "a kit plays k s h o"},
        {"a phrase used before it is made", head + "a: @x |\nphrase x c4/1\n", "no phrase named x"},
        {"a phrase made twice", "phrase x c4/1\nphrase x d4/1\n", "line 2: a second phrase"},
        {"a phrase without notes", "phrase x\n", "a phrase needs a name and notes"},
        {"a phrase repeated too often", "phrase x c4/16\n" + head + "a: @x*65\n",
         "repeats 1 to 64 times"},
        {"a voice that plays nothing", head + "voice b saw\na: c4/1 |\n", "voice b plays nothing"},
        {"a voice ending inside a bar", head + "a: c4/1 | c4/4\n", "voice a ends inside a bar"},
        {"voices of different lengths", head + "voice b saw\na: c4/1 |\nb: c4/1 | c4/1 |\n",
         "voice b lasts 2 bars, a 1"},
        {"only rests", head + "a: r/1 |\n", "voice a plays nothing"},
        {"ten minutes and more", head + "phrase x c4/1\nphrase y @x*64\na: @y*12 |\n",
         "line 5: the loop runs longer than ten minutes"},
        {"phrases that grow without end",
         "phrase x c4/32 c4 c4 c4\nphrase y @x*64\nphrase z @y*64\nphrase w @z*64\n",
         "line 4: the phrases grow longer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Fresh for each row, so that a message left from the row before cannot satisfy the
        // search.
        CScore score;
        std::string error;
        EXPECT_FALSE(parsescore(row.text, score, error));
        // Only a part of the message is looked for, so its other wording may change without
        // touching the table.
        EXPECT_NE(error.find(row.said), std::string::npos) << error;
    }
}

// Peak of a stretch of samples.
float peakof(const std::vector<float>& s, size_t from, size_t to) {
    float peak = 0;
    // The stretch may reach past the end, where the loop just stops; an empty stretch gives 0.
    for (size_t i = from; i < to && i < s.size(); i++)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

TEST(MusicRender, ALoopLastsWhatItsScoreSaysAndItsTailWrapsToTheStart) {
    CScore score;
    std::string error;
    ASSERT_TRUE(parsescore(ONEBAR, score, error)) << error;
    const int rate = 22050;
    std::vector<float> samples = renderscore(score, rate);
    EXPECT_EQ(samples.size(), 2u * rate) << "one bar of four quarters at 120 a minute: 2 s";
    // The loop ends with the note's release sounding; its ring continues at the start,
    // so the join has no step bigger than the sound's own from one sample to the next.
    ASSERT_TRUE(
        parsescore("tempo 120\nvoice a sine release=400\na: r/2 r/4 a4/4 |\n", score, error));
    // The rests last 1.5 s and the note the final half second, so its 400 ms release falls wholly
    // past the end and has to be mixed in from sample 0.
    samples = renderscore(score, rate);
    ASSERT_EQ(samples.size(), 2u * rate);
    // The first 50 ms must carry the ring. It has died away by 0.4 s and the note begins at 1.5 s,
    // so the half second checked next must be exactly silent.
    EXPECT_GT(peakof(samples, 0, rate / 20), 0.05f) << "the release does not reach the start";
    EXPECT_EQ(peakof(samples, rate / 2, rate), 0.0f) << "the release rings too long";
    // The largest step between neighbours within the loop is the measure for the join, where the
    // last sample is followed by the first; the 1.01 leaves one percent of slack.
    float biggest = 0;
    for (size_t i = 1; i < samples.size(); i++)
        biggest = std::max(biggest, std::fabs(samples[i] - samples[i - 1]));
    EXPECT_LE(std::fabs(samples.front() - samples.back()), biggest * 1.01f)
        << "a click at the join";
    // An a4 sine crosses zero upwards 440 times a second while it is held.
    const size_t from = rate * 3 / 2 + rate / 20, to = 2 * rate;
    int crossings = 0;
    for (size_t i = from + 1; i < to; i++)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    EXPECT_NEAR(crossings / (static_cast<double>(to - from) / rate), 440.0, 5.0);
}

TEST(MusicRender, TheLevelSetsTheLoudestStretchUnlessThePeakWouldPassTheCeiling) {
    std::string error;
    std::vector<float> samples;
    ASSERT_TRUE(rendertrack(ONEBAR, samples, error)) << error;
    // For this score both limits hold together: the loudest 100 ms reach the wanted level and the
    // peak still stays under the ceiling.
    EXPECT_NEAR(loudestwindow(samples, MUSIC_RATE, 100.0), MUSIC_LOUDEST_DB, 0.05);
    EXPECT_LE(20 * std::log10(peakof(samples, 0, samples.size())), MUSIC_CEILING_DB + 0.01);
    // A lone click in silence: the ceiling holds it down, far under the loudness asked for.
    std::vector<float> click(MUSIC_RATE, 0.0f);
    // Half of full scale is about -6 dB. An RMS cannot exceed the peak, so a window at -10 dB
    // would need a peak of at least -10, over the ceiling of -30; the ceiling must win and the
    // click ends at -30.
    click[100] = 0.5f;
    setmusiclevel(click, MUSIC_RATE, -10.0, -30.0);
    EXPECT_NEAR(20 * std::log10(peakof(click, 0, click.size())), -30.0, 0.01);
}

// Loudness in dBFS of 16-bit samples taken as a loop: RMS of the loudest window_ms.
double loudest(const std::vector<int16_t>& s, int rate, double window_ms) {
    // loudestwindow() takes floats, so the samples are scaled first; dividing by 32768 maps the
    // lowest one to exactly -1.
    std::vector<float> f(s.size());
    for (size_t i = 0; i < s.size(); i++)
        f[i] = s[i] / 32768.0f;
    return loudestwindow(f, rate, window_ms);
}

double peakdb(const std::vector<int16_t>& s) {
    // Starting at 1 and not 0 keeps the logarithm finite: silence reads as about -90 dB. The
    // samples are widened to int before abs(), as 32768 does not fit in 16 bits.
    int peak = 1;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return 20 * std::log10(peak / 32768.0);
}

const char* const TRACK_NAMES[] = {"menu", "bounce", "scramble",
                                   "hopscotch"}; // what the game plays

TEST(MusicTracks, EachTrackIsItsScoreRenderedTheSameEveryTime) {
    size_t total = 0;
    for (const char* name : TRACK_NAMES) {
        SCOPED_TRACE(name);
        const std::string text = readfile(SCORES + name + ".score");
        ASSERT_FALSE(text.empty());
        // Rendering twice in one process shows up state carried from one run to the next;
        // comparing with the built file then shows up a difference between this program's result
        // and the build's.
        std::vector<unsigned char> once, again;
        std::string error;
        ASSERT_TRUE(maketrack(text, once, error)) << error;
        ASSERT_TRUE(maketrack(text, again, error)) << error;
        EXPECT_TRUE(once == again) << "two renders of one score differ";
        const std::string built = readfile(TRACKS + name + ".ogg");
        // Wrapping the comparison in EXPECT_TRUE keeps a failure from printing two whole files.
        EXPECT_TRUE(std::string(once.begin(), once.end()) == built)
            << "the build's file is not what the score makes";
        total += built.size();

        CScore score;
        ASSERT_TRUE(parsescore(text, score, error));
        int rate = 0, channels = 0;
        std::vector<int16_t> pcm;
        ASSERT_TRUE(decodeogg(TRACKS + name + ".ogg", rate, channels, pcm));
        EXPECT_EQ(rate, MUSIC_RATE);
        EXPECT_EQ(channels, 1);
        // The length in ticks is turned into samples in one step and rounded once, so rounding for
        // each note cannot add up. With one channel, the count of samples is also the length in
        // time.
        EXPECT_EQ(pcm.size(),
                  static_cast<size_t>(std::lround(score.length * tickseconds(score) * MUSIC_RATE)))
            << "the file is not one loop long";
        const double seconds = static_cast<double>(pcm.size()) / rate;
        EXPECT_GE(seconds, 20.0) << "too short to loop unnoticed";
        EXPECT_LE(seconds, 60.0);
        // Music all through: no second of the loop falls silent.
        for (size_t at = 0; at + rate <= pcm.size(); at += rate) {
            const std::vector<int16_t> second(pcm.begin() + at, pcm.begin() + at + rate);
            // The window is as long as the stretch, so this is the RMS of the whole second, and a
            // short loud note cannot hide a silence around it as easily as with a 100 ms window.
            EXPECT_GT(loudest(second, rate, 1000.0), -45.0) << "quiet at " << at / rate << " s";
        }
    }
    // The limit is 1048576 bytes for the four files together, not for each one.
    EXPECT_LT(total, 1u << 20) << "the music outgrows its megabyte";
}

// Every announcement and the stomp stand at least 6 dB over the music, in their loudest
// 100 ms and in their peaks, at any volume (the two follow the same setting).
TEST(MusicTracks, TheAnnouncerAndTheStompStaySixDecibelsAboveTheMusic) {
    // Minus infinity lets the first track replace both values. The maxima are kept apart, so the
    // loudest stretch and the highest peak may come from different tracks.
    double musicloudest = -INFINITY, musicpeak = -INFINITY;
    for (const char* name : TRACK_NAMES) {
        int rate = 0, channels = 0;
        std::vector<int16_t> pcm;
        ASSERT_TRUE(decodeogg(TRACKS + name + ".ogg", rate, channels, pcm)) << name;
        musicloudest = std::max(musicloudest, loudest(pcm, rate, 100.0));
        musicpeak = std::max(musicpeak, peakdb(pcm));
    }
    for (const char* effect :
         {"mip.mp3", "doublekill.mp3", "multikill.mp3", "killingspree.mp3", "ultrakill.mp3",
          "rampage.mp3", "monsterkill.mp3", "dominating.mp3", "godlike.mp3", "unstoppable.mp3",
          "perfect.mp3", "excellent.mp3", "prepare.mp3"}) {
        SCOPED_TRACE(effect);
        CSoundPcm pcm;
        ASSERT_TRUE(decodemp3((std::string(BOPFRAY_DATA_DIR) + "/sfx/" + effect).c_str(), pcm));
        // A short sound is not a loop: its loudest stretch must lie inside it.
        std::vector<int16_t> padded(pcm.samples.begin(), pcm.samples.end());
        // Appends 100 ms of silence, 4410 samples at 44100 a second. loudest() lets its window run
        // from the end round to the start; with a gap as long as the window, no window can hold
        // both the sound's end and its beginning. The zeros leave the peak as it was.
        padded.resize(padded.size() + pcm.rate / 10, 0);
        // 6 dB is about twice the amplitude. Each effect is held against the loudest of all the
        // tracks, so it must stand out whichever one is playing.
        EXPECT_GE(loudest(padded, pcm.rate, 100.0) - musicloudest, 6.0);
        EXPECT_GE(peakdb(padded) - musicpeak, 6.0);
    }
}

} // namespace
