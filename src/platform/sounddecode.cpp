#include "platform/sounddecode.h"

#include "platform/datafile.h"

#include <mpg123.h>

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

// Closes and frees an mpg123 handle, and the file it read, on every path out of decodemp3.
class CDecoder {
  public:
    CDecoder() {
        mpg123_init(); // a no-op on current libmpg123, required by older ones
        handle = mpg123_new(nullptr, nullptr);
    }
    ~CDecoder() {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
        if (fd >= 0) close(fd);
    }
    mpg123_handle* handle;
    int fd = -1; // the MP3 file; mpg123 reads it but leaves closing to us
};

// Restricts output to signed 16-bit at the stream's own rate (resampling is left to
// SDL). Without resync a stream that breaks midway is an error instead of being
// searched onwards for bytes that merely look like a frame.
bool setup(mpg123_handle* mh) {
    if (mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC | MPG123_GAPLESS, 0) !=
        MPG123_OK)
        return false;
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
    if (mpg123_format_none(mh) != MPG123_OK) return false;
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return true;
}

// The format the decoder announced, checked against what a layer III stream can be.
bool readformat(mpg123_handle* mh, CSoundPcm& pcm) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return false;
    mpg123_frameinfo info;
    if (mpg123_info(mh, &info) != MPG123_OK || info.layer != 3) return false;
    if (encoding != MPG123_ENC_SIGNED_16 || rate < 8000 || rate > 48000) return false;
    if (channels != 1 && channels != 2) return false;
    if (pcm.rate && (pcm.rate != rate || pcm.channels != channels)) return false;
    pcm.rate = static_cast<int>(rate);
    pcm.channels = channels;
    return true;
}

} // namespace

bool decodemp3(const char* path, CSoundPcm& pcm) {
    pcm = CSoundPcm();
    CDecoder decoder;
    mpg123_handle* mh = decoder.handle;
    if (!path || !mh || !setup(mh)) return false;
    char why[DATAFILE_WHYSIZE]; // sound loading logs nothing, so the cause is not shown
    decoder.fd = opendatafd(path, why, sizeof why);
    if (decoder.fd < 0 || mpg123_open_fd(mh, decoder.fd) != MPG123_OK) return false;

    unsigned char chunk[16384]; // decoded bytes of one read, whole 16-bit samples
    for (;;) {
        size_t done = 0;
        int err = mpg123_read(mh, chunk, sizeof chunk, &done);
        if (err == MPG123_NEW_FORMAT) {
            if (!readformat(mh, pcm)) return false;
            continue;
        }
        if (err != MPG123_OK && err != MPG123_DONE) return false;
        if (done > 0 && !pcm.rate) return false; // audio before any format
        size_t limit = static_cast<size_t>(SOUND_MAXSECONDS) * pcm.rate * pcm.channels;
        size_t have = pcm.samples.size();
        size_t add = done / sizeof(Sint16);
        bool full = have + add >= limit;
        if (full) add = limit - have;
        pcm.samples.resize(have + add);
        if (add) std::memcpy(pcm.samples.data() + have, chunk, add * sizeof(Sint16));
        if (full || err == MPG123_DONE) break;
    }
    // Whole frames only, and at least one: a clean end with nothing decoded is no sample.
    if (pcm.channels) pcm.samples.resize(pcm.samples.size() / pcm.channels * pcm.channels);
    return !pcm.samples.empty();
}

namespace {

// Taps on each side of the half-way point of the doubling filter: enough to keep the
// mirror image of speech far below hearing at the cost of a few milliseconds per
// second of sound.
const int DOUBLE_TAPS = 8;

// The weights of the doubling filter: a windowed sinc at the half-sample offsets.
// Made once, safely also when sounds are decoded on several threads at a time.
struct CDoublingWeights {
    float weights[DOUBLE_TAPS];
    CDoublingWeights() {
        const double pi = 3.14159265358979323846;
        float sum = 0.0f;
        for (int k = 0; k < DOUBLE_TAPS; ++k) {
            double x = k + 0.5;
            double sinc = std::sin(pi * x) / (pi * x);
            // Blackman window over the filter's 2 * DOUBLE_TAPS inputs.
            double w = 2.0 * pi * (DOUBLE_TAPS - x) / (2.0 * DOUBLE_TAPS);
            double window = 0.42 - 0.5 * std::cos(w) + 0.08 * std::cos(2.0 * w);
            weights[k] = static_cast<float>(sinc * window);
            sum += 2.0f * weights[k];
        }
        for (float& weight : weights)
            weight /= sum; // a steady level stays the same
    }
};

const float* doublingweights() {
    static const CDoublingWeights made;
    return made.weights;
}

Sint16 clamp16(float v) {
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    return static_cast<Sint16>(v < 0.0f ? v - 0.5f : v + 0.5f); // to the nearest
}

// One channel of pcm as floats (both mixed when out wants one of two), with
// DOUBLE_TAPS frames of silence before and after it.
std::vector<float> paddedchannel(const CSoundPcm& pcm, int channel, int outchannels) {
    size_t frames = pcm.samples.size() / pcm.channels;
    std::vector<float> v(frames + 2 * DOUBLE_TAPS, 0.0f);
    const Sint16* s = pcm.samples.data();
    for (size_t i = 0; i < frames; ++i, s += pcm.channels) {
        if (outchannels == 1 && pcm.channels == 2)
            v[DOUBLE_TAPS + i] = (static_cast<float>(s[0]) + s[1]) * 0.5f;
        else
            v[DOUBLE_TAPS + i] = s[channel < pcm.channels ? channel : 0];
    }
    return v;
}

// The common cases, done without SDL's general resampler (which is slow enough to
// show in the start-up time): native 16-bit output at the sound's own rate or twice
// it. Writes whole interleaved frames to bytes.
void convertsimple(const CSoundPcm& pcm, int factor, int channels, std::vector<Uint8>& bytes) {
    size_t frames = pcm.samples.size() / pcm.channels;
    bytes.assign(frames * factor * channels * sizeof(Sint16), 0);
    Sint16* out = reinterpret_cast<Sint16*>(bytes.data());
    const float* weights = doublingweights();
    const size_t step = static_cast<size_t>(factor) * channels; // samples per input frame
    for (int c = 0; c < channels; ++c) {
        if (c > 0 && pcm.channels == 1) {
            // A mono sound sounds the same on both sides.
            for (size_t i = 0; i < frames * factor; ++i)
                out[i * channels + c] = out[i * channels];
            continue;
        }
        std::vector<float> padded = paddedchannel(pcm, c, channels);
        const float* in = padded.data() + DOUBLE_TAPS;
        // Half-way between input i and i + 1, one weight at a time over the whole sound
        // (a loop the compiler can run on several samples at once).
        std::vector<float> half(factor == 2 ? frames : 0, 0.0f);
        for (int k = 0; k < DOUBLE_TAPS && factor == 2; ++k) {
            const float w = weights[k];
            const float* before = in - k;
            const float* after = in + 1 + k;
            for (size_t i = 0; i < frames; ++i)
                half[i] += w * (before[i] + after[i]);
        }
        for (size_t i = 0; i < frames; ++i) {
            out[i * step + c] = clamp16(in[i]);
            if (factor == 2) out[i * step + channels + c] = clamp16(half[i]);
        }
    }
}

} // namespace

bool convertpcm(const CSoundPcm& pcm, int rate, Uint16 format, int channels,
                std::vector<Uint8>& bytes) {
    bytes.clear();
    if (pcm.samples.empty() || pcm.channels < 1 || rate <= 0 || channels < 1 || channels > 2)
        return false;
    if (format == AUDIO_S16SYS && pcm.rate > 0 && (rate == pcm.rate || rate == 2 * pcm.rate)) {
        convertsimple(pcm, rate / pcm.rate, channels, bytes);
        return !bytes.empty();
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.rate, format,
                          static_cast<Uint8>(channels), rate) < 0)
        return false;
    size_t inbytes = pcm.samples.size() * sizeof(Sint16);
    size_t mult = cvt.len_mult > 1 ? static_cast<size_t>(cvt.len_mult) : 1;
    std::vector<Uint8> work(inbytes * mult);
    std::memcpy(work.data(), pcm.samples.data(), inbytes);
    size_t outbytes = inbytes;
    if (cvt.needed) {
        cvt.buf = work.data();
        cvt.len = static_cast<int>(inbytes);
        if (SDL_ConvertAudio(&cvt) < 0 || cvt.len_cvt < 0) return false;
        outbytes = static_cast<size_t>(cvt.len_cvt);
        if (outbytes > work.size()) return false; // a length SDL cannot have written
    }
    size_t frame = static_cast<size_t>((format & 0xFF) / 8) * static_cast<size_t>(channels);
    outbytes -= outbytes % frame;
    work.resize(outbytes);
    bytes.swap(work);
    return !bytes.empty();
}
