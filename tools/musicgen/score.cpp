/*
 * Parses the text of a score into a CScore, one line at a time. The first word of a line picks the
 * statement: tempo, meter, voice, phrase, or a voice's name with a colon, followed by its notes.
 * Phrases are expanded to plain tokens before notes are read, and each note or rest moves its
 * voice's length on in ticks, which gives the next note its start. The first error stops the parse
 * with a message naming the line. A last pass checks that the voices fill whole bars and last
 * equally long, so that they loop together.
 */
#include "score.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

const int TEMPO_SLOWEST = 40, TEMPO_FASTEST = 300; // quarter notes a minute
const int METER_LONGEST = 16;                      // quarter notes a bar
const int REPEAT_MOST = 64;                        // @phrase*N
const int OCTAVE_HIGHEST = 8;
// The longest loop: ten minutes at the fastest tempo, far beyond any track we write.
const int SCORE_MAXTICKS = TEMPO_FASTEST * 10 * SCORE_TICKS_PER_QUARTER;
// Notes a line may grow to through its phrases: more than a ten-minute loop can hold.
const size_t SCORE_MAXWORDS = SCORE_MAXTICKS / 4 + 1;

struct CWaveName {
    const char* name;
    CScoreWave wave;
};
const CWaveName WAVE_NAMES[] = {{"square", WAVE_SQUARE}, {"pulse", WAVE_PULSE},
                                {"saw", WAVE_SAW},       {"triangle", WAVE_TRIANGLE},
                                {"sine", WAVE_SINE},     {"kit", WAVE_KIT}};

// One knob of a voice and the values it takes.
struct CVoiceKnob {
    const char* key;
    // A pointer to member, so one loop in voice() can set whichever knob the key names; a new
    // float setting needs just a row in the table.
    float CScoreVoice::*field;
    float lo, hi;
};
const CVoiceKnob VOICE_KNOBS[] = {
    {"gain", &CScoreVoice::gain, -60.0f, 0.0f},
    {"attack", &CScoreVoice::attack, 0.0f, 5000.0f},
    {"decay", &CScoreVoice::decay, 0.0f, 5000.0f},
    {"sustain", &CScoreVoice::sustain, 0.0f, 1.0f},
    {"release", &CScoreVoice::release, 0.0f, 5000.0f},
    {"cutoff", &CScoreVoice::cutoff, 0.0f, 20000.0f},
};

// Serves one score: line() for each line in order, then finish(). After either returns false the
// score is half built and parsing must stop.
class CParser {
  public:
    CParser(CScore& score, std::string& error) : score(score), error(error) {}
    bool line(int number, const std::string& text);
    bool finish();

  private:
    bool fail(const std::string& what);
    bool readint(const std::string& token, int lo, int hi, int& out);
    bool statement(const std::string& keyword, std::vector<std::string>& words);
    bool voice(const std::vector<std::string>& words);
    bool expand(const std::vector<std::string>& words, size_t from, std::vector<std::string>& out);
    bool note(CScoreVoice& voice, const std::string& token);
    bool pitch(const std::string& text, float& hz);
    bool duration(const std::string& text, int& ticks);
    CScoreVoice* findvoice(const std::string& name);

    CScore& score;
    std::string& error;
    int number = 0;     // the line being read
    bool notes = false; // a voice has notes: tempo, meter and voices are settled
    // Stored already expanded, so a phrase can use only phrases defined before it and can't
    // contain itself.
    std::map<std::string, std::vector<std::string>> phrases;
};

// Returns false so that callers can report and leave in one statement.
bool CParser::fail(const std::string& what) {
    error = (number ? "line " + std::to_string(number) : std::string("at the end")) + ": " + what;
    return false;
}

// Accepts digits alone, without a sign. Nine digits at most keep atoi inside int. An out-of-range
// value is still written to out, so callers must not use it after false.
bool CParser::readint(const std::string& token, int lo, int hi, int& out) {
    if (token.empty() || token.size() > 9 ||
        token.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::atoi(token.c_str());
    return out >= lo && out <= hi;
}

// The pointer leads into score.voices and would dangle if a voice were added; voice() refuses that
// once notes begin.
CScoreVoice* CParser::findvoice(const std::string& name) {
    for (CScoreVoice& v : score.voices)
        if (v.name == name) return &v;
    return nullptr;
}

bool CParser::line(int linenumber, const std::string& text) {
    number = linenumber;
    std::istringstream in(text);
    std::vector<std::string> words;
    // Only a leading # counts, so c#4 keeps its sharp.
    for (std::string w; in >> w && w[0] != '#';) // a word starting with # begins a comment
        words.push_back(w);
    if (words.empty()) return true;
    const std::string keyword = words[0];
    return statement(keyword, words);
}

bool CParser::statement(const std::string& keyword, std::vector<std::string>& words) {
    if (keyword == "tempo") {
        // Zero stands for no tempo yet, here and in finish().
        if (score.tempo) return fail("a second tempo");
        if (words.size() != 2 || !readint(words[1], TEMPO_SLOWEST, TEMPO_FASTEST, score.tempo))
            return fail("tempo takes one number of quarter notes a minute, 40 to 300");
        return true;
    }
    if (keyword == "meter") {
        // Bar lines already checked were measured with the old meter.
        if (notes) return fail("the meter changes after notes were written");
        if (words.size() != 2 || !readint(words[1], 1, METER_LONGEST, score.meter))
            return fail("meter takes one number of quarter notes a bar, 1 to 16");
        return true;
    }
    if (keyword == "voice") return voice(words);
    // The notes are not checked here but when a voice plays them, since their meaning depends on
    // its wave. A bad note in a phrase is thus reported at the line that uses it.
    if (keyword == "phrase") {
        if (words.size() < 3) return fail("a phrase needs a name and notes");
        if (phrases.count(words[1])) return fail("a second phrase named " + words[1]);
        std::vector<std::string> tokens;
        if (!expand(words, 2, tokens)) return false;
        phrases[words[1]] = tokens;
        return true;
    }
    // Several lines may name the same voice; each carries on where the last one ended.
    if (keyword.size() > 1 && keyword.back() == ':') {
        CScoreVoice* v = findvoice(keyword.substr(0, keyword.size() - 1));
        if (!v) return fail("notes for a voice never named: " + keyword);
        std::vector<std::string> tokens;
        if (!expand(words, 1, tokens)) return false;
        notes = true;
        for (const std::string& token : tokens)
            if (!note(*v, token)) return false;
        return true;
    }
    return fail("not a statement: " + keyword);
}

bool CParser::voice(const std::vector<std::string>& words) {
    if (notes) return fail("a voice is named after notes were written");
    if (words.size() < 3) return fail("a voice needs a name and a wave");
    const std::string& name = words[1];
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
        return fail("a voice's name is lower-case letters and digits: " + name);
    if (findvoice(name)) return fail("a second voice named " + name);
    CScoreVoice v;
    v.name = name;
    bool known = false;
    for (const CWaveName& w : WAVE_NAMES)
        if (words[2] == w.name) {
            v.wave = w.wave;
            known = true;
        }
    if (!known) return fail("no such wave: " + words[2]);
    for (size_t i = 3; i < words.size(); i++) {
        const size_t eq = words[i].find('=');
        const std::string key = words[i].substr(0, eq);
        const CVoiceKnob* knob = nullptr;
        for (const CVoiceKnob& k : VOICE_KNOBS)
            if (key == k.key) knob = &k;
        // Must come before the value is cut out and knob is used: without an = sign, eq is npos
        // and key is the whole word.
        if (eq == std::string::npos || !knob) return fail("not a voice setting: " + words[i]);
        const std::string value = words[i].substr(eq + 1);
        char* end = nullptr;
        const float f = std::strtof(value.c_str(), &end);
        // The end check rejects trailing text such as 5ms. isfinite is needed for nan, which
        // strtof accepts and which passes both range comparisons.
        if (value.empty() || *end != '\0' || !std::isfinite(f) || f < knob->lo || f > knob->hi)
            return fail(key + " out of range: " + value);
        v.*(knob->field) = f;
    }
    score.voices.push_back(v);
    return true;
}

// Replaces every @phrase (or @phrase*N) from words[from] on by its notes.
bool CParser::expand(const std::vector<std::string>& words, size_t from,
                     std::vector<std::string>& out) {
    for (size_t i = from; i < words.size(); i++) {
        const std::string& w = words[i];
        if (w[0] != '@') {
            out.push_back(w);
            continue;
        }
        const size_t star = w.find('*');
        // In @riff*4 the star is at 5, so the name is the 4 characters after the @.
        const std::string name =
            w.substr(1, star == std::string::npos ? std::string::npos : star - 1);
        int times = 1;
        if (star != std::string::npos && !readint(w.substr(star + 1), 1, REPEAT_MOST, times))
            return fail("a phrase repeats 1 to 64 times: " + w);
        auto found = phrases.find(name);
        if (found == phrases.end()) return fail("no phrase named " + name + " before here");
        // The size is checked before each copy because nested repeats multiply: one note repeated
        // 64 times through four levels of phrases would be 16,777,216 words.
        for (int t = 0; t < times; t++) {
            if (out.size() + found->second.size() > SCORE_MAXWORDS)
                return fail("the phrases grow longer than ten minutes of notes");
            out.insert(out.end(), found->second.begin(), found->second.end());
        }
    }
    return true;
}

bool CParser::pitch(const std::string& text, float& hz) {
    static const int SEMITONES[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g from c
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') return fail("not a pitch: " + text);
    // Counted from c, as octaves change there. An accidental may cross that border: cb4 gives -1
    // and so 59, the same as b3.
    int semitone = SEMITONES[text[0] - 'a'];
    size_t at = 1;
    if (text.size() == 3 && (text[1] == '#' || text[1] == 'b')) {
        semitone += text[1] == '#' ? 1 : -1;
        at = 2;
    }
    int octave = 0;
    if (text.size() != at + 1 || !readint(text.substr(at), 0, OCTAVE_HIGHEST, octave))
        return fail("not a pitch (c..b, # or b, octave 0..8): " + text);
    const int midi = 12 * (octave + 1) + semitone; // a4 is 69
    // Twelve semitones double the frequency: a4 is 440 Hz, a5 (81) is 880.
    hz = static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
    return true;
}

// The t is stripped before the dot, so 8.t is read but 8t. is refused. In quarter notes, /8 is
// 1/2, /8. is 3/4 and /8t is 1/3.
bool CParser::duration(const std::string& text, int& ticks) {
    std::string digits = text;
    bool triplet = false, dotted = false;
    if (!digits.empty() && digits.back() == 't') {
        triplet = true;
        digits.pop_back();
    }
    if (!digits.empty() && digits.back() == '.') {
        dotted = true;
        digits.pop_back();
    }
    int part = 0;
    // A power of two shares no bit with the number below it; 12 & 11 is 8, so 12 is refused.
    if (!readint(digits, 1, 32, part) || (part & (part - 1)) != 0)
        return fail("a length is 1 2 4 8 16 or 32, maybe dotted or a triplet: /" + text);
    ticks = 4 * SCORE_TICKS_PER_QUARTER / part;
    if (dotted) ticks = ticks * 3 / 2;
    if (triplet) ticks = ticks * 2 / 3; // whole ticks: every length above is a multiple of 3
    return true;
}

bool CParser::note(CScoreVoice& v, const std::string& token) {
    if (token == "|") {
        // A bar line closes one bar or several (a phrase repeated): whole bars only.
        const int bar = score.meter * SCORE_TICKS_PER_QUARTER;
        // With a meter of 4, a bar line after 8 quarter notes passes and one after 6 fails. Two
        // bar lines in a row fail as well, with nothing between them.
        const int since = v.length - v.barstart;
        if (since == 0 || since % bar != 0) {
            char what[128];
            snprintf(what, sizeof what,
                     "%s reaches a bar line after %g quarter notes, not bars of %d", v.name.c_str(),
                     static_cast<double>(v.length - v.barstart) / SCORE_TICKS_PER_QUARTER,
                     score.meter);
            return fail(what);
        }
        v.barstart = v.length;
        return true;
    }
    const size_t slash = token.find('/');
    const std::string head = token.substr(0, slash);
    // A token without a slash takes the length of the voice's previous note or rest, even from an
    // earlier line.
    int ticks = v.lastlength;
    if (slash != std::string::npos && !duration(token.substr(slash + 1), ticks)) return false;
    CScoreNote n;
    n.start = v.length;
    n.length = ticks;
    if (head == "r") {
        // a rest: only time passes
    } else if (v.wave == WAVE_KIT) {
        static const char DRUMS[] = "ksho";
        // The letters must stand in the order of the CScoreDrum values from DRUM_KICK on. strchr
        // also matches the closing zero, hence the test of *d.
        const char* d = head.size() == 1 ? std::strchr(DRUMS, head[0]) : nullptr;
        if (!d || !*d) return fail("a kit plays k s h o or rests, not " + head);
        n.drum = static_cast<CScoreDrum>(DRUM_KICK + (d - DRUMS));
    } else {
        std::string rest = head;
        while (!rest.empty()) {
            const size_t plus = rest.find('+');
            // Tested before pitch() writes, so the index stays inside n.pitch.
            if (n.pitches == SCORE_MAXCHORD) return fail("more than 6 pitches in a chord");
            if (!pitch(rest.substr(0, plus), n.pitch[n.pitches])) return false;
            n.pitches++;
            if (plus == std::string::npos) break;
            rest = rest.substr(plus + 1);
            if (rest.empty()) return fail("a chord ends in +: " + head);
        }
        // Reached with an empty head, as in /8, where the loop never runs.
        if (n.pitches == 0) return fail("a note without a pitch: " + token);
    }
    v.lastlength = ticks;
    v.length += ticks;
    if (v.length > SCORE_MAXTICKS) return fail("the loop runs longer than ten minutes");
    // A rest is not stored; it has already moved v.length, which delays the next note's start.
    if (head != "r") v.notes.push_back(n);
    return true;
}

bool CParser::finish() {
    number = 0; // what is wrong now belongs to the whole score
    if (!score.tempo) return fail("no tempo");
    if (score.voices.empty()) return fail("no voice");
    const int bar = score.meter * SCORE_TICKS_PER_QUARTER;
    score.length = score.voices[0].length;
    for (const CScoreVoice& v : score.voices) {
        if (v.notes.empty()) return fail("voice " + v.name + " plays nothing");
        // Comes before the comparison of lengths, so the bar counts in that message divide evenly.
        if (v.length % bar != 0) return fail("voice " + v.name + " ends inside a bar");
        if (v.length != score.length)
            return fail("voice " + v.name + " lasts " + std::to_string(v.length / bar) + " bars, " +
                        score.voices[0].name + " " + std::to_string(score.length / bar));
    }
    return true;
}

} // namespace

// Resets score and error first, so nothing from an earlier parse remains. On false, score holds
// whatever was read before the error.
bool parsescore(const std::string& text, CScore& score, std::string& error) {
    score = CScore();
    error.clear();
    CParser parser(score, error);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);)
        if (!parser.line(++number, line)) return false;
    return parser.finish();
}

double tickseconds(const CScore& score) {
    return 60.0 / score.tempo / SCORE_TICKS_PER_QUARTER;
}
