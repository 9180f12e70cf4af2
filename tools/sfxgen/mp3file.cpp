/*
 * Turns a wave's float samples into a mono MP3 in memory, then writes it out in one go. The
 * samples become 16-bit PCM, the encoded bytes and the flushed remainder are joined, and the info
 * frame overwrites the start. A failure before the file is opened leaves the path untouched.
 */
#include "mp3file.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Frees the encoder on every path out of writemp3.
class CEncoder {
  public:
    CEncoder() : flags(lame_init()) {}
    ~CEncoder() {
        if (flags) lame_close(flags);
    }
    lame_global_flags* flags;
};

} // namespace

bool writemp3(const CWave& wave, const char* path) {
    if (wave.samples.empty() || wave.rate <= 0) return false;
    CEncoder encoder;
    lame_global_flags* gf = encoder.flags;
    if (!gf) return false;
    lame_set_in_samplerate(gf, wave.rate);
    lame_set_out_samplerate(gf, wave.rate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    // Enough bits for clean speech, and frames large enough to hold the info frame.
    lame_set_brate(gf, wave.rate > 32000 ? 96 : 64);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) return false;

    std::vector<short> pcm;
    for (float v : wave.samples) {
        // Clamping first keeps the result within a short: 1.5 becomes 1 and gives 32767.
        float clamped = std::fmax(-1.0f, std::fmin(1.0f, v));
        pcm.push_back(static_cast<short>(std::lround(clamped * 32767.0f)));
    }
    // LAME's worst case, 1.25 bytes per sample plus 7200: 6615 samples get 8268 + 7200 = 15468
    // bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), mp3.data(),
                               static_cast<int>(mp3.size()));
    if (n < 0) return false;
    size_t used = static_cast<size_t>(n);
    mp3.resize(used + 7200);
    n = lame_encode_flush(gf, mp3.data() + used, static_cast<int>(mp3.size() - used));
    if (n < 0) return false;
    used += static_cast<size_t>(n);
    mp3.resize(used);

    // The first frame was reserved for the info frame; it is known only now.
    std::vector<unsigned char> tag(2880);
    size_t taglen = lame_get_lametag_frame(gf, tag.data(), tag.size());
    // A length above the buffer's size means LAME needed more room and wrote nothing.
    if (taglen == 0 || taglen > tag.size() || taglen > mp3.size()) return false;
    std::copy(tag.begin(), tag.begin() + static_cast<long>(taglen), mp3.begin());

    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool ok = std::fwrite(mp3.data(), 1, mp3.size(), out) == mp3.size();
    // Closing comes first so that it happens even after a short write; a failed final flush also
    // returns false.
    return std::fclose(out) == 0 && ok;
}
