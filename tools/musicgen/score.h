#pragma once
// A piece of the game's music as written in a score file of data/music/: its tempo, its
// instruments (voices) and the notes each voice plays over one loop of the piece.
//
// A score is text, one statement a line; a word starting with '#' begins a comment.
//   tempo 126                     quarter notes a minute (40..300)
//   meter 4                       quarter notes a bar (1..16); every '|' closes whole bars
//   voice lead square gain=-12 attack=5 decay=150 sustain=0.6 release=80 cutoff=3000
//                                 a voice, its wave (square pulse saw triangle sine kit)
//                                 and its shape: gain in dB, times in ms, cutoff in Hz
//   phrase hook e5/8 g5 a5/4 ...  a named run of notes, used as @hook or @hook*2
//   lead: e5/8 g5/8 | a5/4 ...    notes of a voice, added to what it plays already
// A note is a pitch (c..b, then # or b, then the octave 0..8), a chord of pitches joined
// by '+', a rest 'r' or, for a kit voice, a drum: k (kick), s (snare), h (closed hat),
// o (open hat). Its length follows '/' as a part of a whole note (1 2 4 8 16 32), a
// dot adds half again, a trailing 't' makes it a triplet; without '/' a note lasts as
// long as the voice's previous one. Every voice lasts the same whole number of bars;
// the piece then loops from its end to its start.

#include <string>
#include <vector>

#define SCORE_TICKS_PER_QUARTER 48 // the smallest step: a 32nd triplet is 4 ticks
#define SCORE_MAXCHORD 6           // pitches sounding at once in one voice's chord

enum CScoreWave {
    WAVE_SQUARE,   // hollow, bright
    WAVE_PULSE,    // a narrow pulse (a quarter): thinner and nasal
    WAVE_SAW,      // buzzy, for bass and pads
    WAVE_TRIANGLE, // soft, flute-like
    WAVE_SINE,     // pure
    WAVE_KIT,      // drums: notes are k s h o
};

enum CScoreDrum { DRUM_NONE, DRUM_KICK, DRUM_SNARE, DRUM_HAT, DRUM_OPENHAT };

struct CScoreNote {
    int start = 0, length = 0; // ticks from the loop's start
    int pitches = 0;           // how many of pitch[] sound; 0 with a drum
    float pitch[SCORE_MAXCHORD] = {};
    CScoreDrum drum = DRUM_NONE;
};

struct CScoreVoice {
    std::string name;
    CScoreWave wave = WAVE_SQUARE;
    float gain = -12.0f;           // dB
    float attack = 5.0f;           // ms to full level
    float decay = 100.0f;          // ms from full level down to the sustain level
    float sustain = 0.7f;          // level held while the note lasts, 0..1 of full
    float release = 60.0f;         // ms to silence after the note ends
    float cutoff = 0.0f;           // Hz of a gentle low-pass; 0 leaves the wave as it is
    std::vector<CScoreNote> notes; // in time order; rests leave gaps
    int length = 0;                // ticks written so far
    int lastlength = SCORE_TICKS_PER_QUARTER;
    int barstart = 0; // ticks at the voice's last bar line
};

struct CScore {
    int tempo = 0;  // quarter notes a minute
    int meter = 4;  // quarter notes a bar
    int length = 0; // ticks of one loop
    std::vector<CScoreVoice> voices;
};

// Reads a score. False with a message naming the line and what is wrong, in error, when
// the text breaks any rule above; the score is then unusable.
bool parsescore(const std::string& text, CScore& score, std::string& error);
// Seconds one tick lasts at the score's tempo.
double tickseconds(const CScore& score);
