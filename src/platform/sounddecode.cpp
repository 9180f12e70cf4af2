#include "platform/sounddecode.h"

#include "platform/datafile.h"

#include <mpg123.h>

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

bool convertpcm(const CSoundPcm& pcm, int rate, Uint16 format, int channels,
                std::vector<Uint8>& bytes) {
    bytes.clear();
    if (pcm.samples.empty() || pcm.channels < 1 || rate <= 0 || channels < 1 || channels > 2)
        return false;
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
