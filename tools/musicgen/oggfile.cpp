/*
 * Converts between raw samples and Ogg Vorbis. Encoding passes floats through libvorbis's
 * analysis, which yields packets; the Ogg stream gathers these into pages, and the pages' bytes
 * are appended to the result. The three header packets must go in before any audio, and a
 * zero-length write must close the input before the last flush. Decoding reads a file back through
 * vorbisfile in chunks.
 */
#include "oggfile.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

namespace {

// The encoder's state, freed on every way out of encodeogg.
struct CVorbisEncoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once dsp and block, then stream, are initialised; a refused setup returns earlier, and
    // the destructor must not clear what was never set up.
    bool analysing = false, streaming = false;
    CVorbisEncoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~CVorbisEncoder() {
        if (streaming) ogg_stream_clear(&stream);
        // The block goes before the dsp state it was made from, and info last, since the dsp state
        // refers to it.
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

void append(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Takes every finished packet from the analysis into the stream, and every full page
// out of it.
void drain(CVorbisEncoder& e, std::vector<unsigned char>& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
            ogg_stream_packetin(&e.stream, &packet);
            // Yields full pages; a partly filled one stays in the stream until encodeogg flushes
            // it.
            while (ogg_stream_pageout(&e.stream, &page))
                append(out, page);
        }
    }
}

} // namespace

std::vector<unsigned char> encodeogg(const std::vector<float>& samples, int rate, int serial,
                                     float quality) {
    std::vector<unsigned char> out;
    CVorbisEncoder e;
    if (samples.empty() || vorbis_encode_init_vbr(&e.info, 1, rate, quality) != 0) return out;
    vorbis_comment_add_tag(&e.comment, "ENCODER", "bopfray musicgen");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    e.analysing = true;
    ogg_stream_init(&e.stream, serial);
    e.streaming = true;

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page)) // the audio starts on a page of its own
        append(out, page);

    const size_t CHUNK = 4096; // frames handed to the encoder at a time
    for (size_t at = 0; at < samples.size(); at += CHUNK) {
        const size_t n = std::min(CHUNK, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; i++)
            buffer[0][i] = std::max(-1.0f, std::min(1.0f, samples[at + i]));
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        drain(e, out);
    }
    // Without this the encoder would keep waiting for more input and hold back the last blocks.
    vorbis_analysis_wrote(&e.dsp, 0); // the end of the stream
    drain(e, out);
    while (ogg_stream_flush(&e.stream, &page))
        append(out, page);
    return out;
}

// If the file can't be opened, rate and channels keep their old values; after a read error,
// samples may hold what was decoded before it.
bool decodeogg(const std::string& path, int& rate, int& channels, std::vector<int16_t>& samples) {
    samples.clear();
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    rate = info ? static_cast<int>(info->rate) : 0;
    channels = info ? info->channels : 0;
    static const uint16_t ONE = 1;
    // ov_read must write in native byte order, because the buffer is read as int16_t below.
    const int bigendian =
        *reinterpret_cast<const unsigned char*>(&ONE) == 0; // this machine's order
    char buffer[8192];
    int section = 0;
    bool ok = info != nullptr;
    for (long got;
         ok && (got = ov_read(&file, buffer, sizeof buffer, bigendian, 2, 1, &section)) != 0;) {
        if (got < 0) {
            ok = false;
            break;
        }
        const int16_t* s = reinterpret_cast<const int16_t*>(buffer);
        // got counts bytes, two per sample: a full buffer of 8192 gives 4096 samples.
        samples.insert(samples.end(), s, s + got / 2);
    }
    ov_clear(&file);
    return ok && !samples.empty();
}
