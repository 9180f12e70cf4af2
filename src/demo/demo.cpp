#include "demo/demo.h"

#include <cstdio>
#include <cstring>

static const uint8_t DEMO_MAGIC[8] = {'B', 'F', 'Y', 'D', 'E', 'M', 'O', 26};

uint64_t hashbytes(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; i++) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

bool hashfile(const char* path, uint64_t* hash) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    uint64_t h = hashbytes(nullptr, 0);
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        for (size_t i = 0; i < n; i++) {
            h ^= buffer[i];
            h *= 0x100000001b3ull;
        }
    const bool ok = !ferror(f);
    fclose(f);
    if (ok) *hash = h;
    return ok;
}

namespace {

struct CWriter {
    std::vector<uint8_t> bytes;
    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v), u8(v >> 8); }
    void u32(uint32_t v) { u16(v), u16(v >> 16); }
    void u64(uint64_t v) { u32(static_cast<uint32_t>(v)), u32(static_cast<uint32_t>(v >> 32)); }
    void raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void varint(uint32_t v) {
        while (v >= 0x80) {
            u8((v & 0x7f) | 0x80);
            v >>= 7;
        }
        u8(v);
    }
};

// Reads forward through a byte string; any read past the end sets short_.
struct CReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool cut = false;
    bool take(size_t n) {
        if (cut || size - pos < n) {
            cut = true;
            return false;
        }
        return true;
    }
    uint32_t u8() {
        if (!take(1)) return 0;
        return data[pos++];
    }
    uint32_t u16() {
        const uint32_t lo = u8();
        return lo | u8() << 8;
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | u16() << 16;
    }
    uint64_t u64() {
        const uint64_t lo = u32();
        return lo | static_cast<uint64_t>(u32()) << 32;
    }
    void raw(void* out, size_t n) {
        if (!take(n)) return;
        memcpy(out, data + pos, n);
        pos += n;
    }
    // False on a varint longer than 5 bytes or beyond 32 bits.
    bool varint(uint32_t* out) {
        uint64_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint32_t b = u8();
            if (cut) return false;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                if (v > 0xffffffffull) return false;
                *out = static_cast<uint32_t>(v);
                return true;
            }
        }
        return false;
    }
};

bool refuse(char* why, size_t whysize, const char* text) {
    snprintf(why, whysize, "%s", text);
    return false;
}

} // namespace

std::vector<uint8_t> encodedemo(const CDemo& demo) {
    CWriter w;
    w.raw(DEMO_MAGIC, sizeof DEMO_MAGIC);
    w.u16(DEMO_FORMAT);
    encodematchsettings(demo.settings, SETTINGS_NAMEFIRST, &w.bytes);
    w.u32(static_cast<uint32_t>(demo.frames.size()));

    CWriter runs;
    for (size_t i = 0; i < demo.frames.size();) {
        size_t j = i + 1;
        while (j < demo.frames.size() && demo.frames[j] == demo.frames[i])
            j++;
        runs.u16(demo.frames[i]);
        runs.varint(static_cast<uint32_t>(j - i));
        i = j;
    }
    w.u32(static_cast<uint32_t>(runs.bytes.size()));
    w.raw(runs.bytes.data(), runs.bytes.size());

    w.u64(demo.finalchecksum);
    w.u32(static_cast<uint32_t>(demo.blocks.size()));
    for (uint64_t b : demo.blocks)
        w.u64(b);
    w.u64(hashbytes(w.bytes.data(), w.bytes.size()));
    return w.bytes;
}

bool decodedemo(const uint8_t* data, size_t size, CDemo* demo, char* why, size_t whysize) {
    CReader r{data, size};
    uint8_t magic[sizeof DEMO_MAGIC];
    r.raw(magic, sizeof magic);
    if (r.cut || memcmp(magic, DEMO_MAGIC, sizeof magic) != 0)
        return refuse(why, whysize, "is not a Bopfray demo");
    const uint32_t format = r.u16();
    if (r.cut) return refuse(why, whysize, "is cut short");
    if (format != DEMO_FORMAT) {
        snprintf(why, whysize, "has format version %u; this game reads version %d", format,
                 DEMO_FORMAT);
        return false;
    }
    CMatchSettings& settings = demo->settings;
    size_t used = 0;
    const CSettingsRead read =
        decodematchsettings(data + r.pos, size - r.pos, SETTINGS_NAMEFIRST, &settings, &used);
    if (read == SETTINGS_CUTSHORT) return refuse(why, whysize, "is cut short");
    if (read != SETTINGS_READ) return refuse(why, whysize, "has settings no match can have");
    const unsigned faults = checkmatchsettings(settings);
    if (faults & SETTINGS_OTHERGAME) {
        snprintf(why, whysize, "was recorded by Bopfray %s; this is Bopfray %s",
                 settings.gameversion, DEMO_GAMEVERSION);
        return false;
    }
    if (faults) return refuse(why, whysize, "has settings no match can have");
    r.pos += used;
    const uint32_t frames = r.u32();
    const uint32_t runbytes = r.u32();
    if (r.cut) return refuse(why, whysize, "is cut short");
    if (frames == 0) return refuse(why, whysize, "has no frames");
    if (frames > DEMO_MAX_FRAMES) {
        snprintf(why, whysize, "claims %u frames, more than a day of play (%u)", frames,
                 DEMO_MAX_FRAMES);
        return false;
    }
    if (!r.take(runbytes)) return refuse(why, whysize, "is cut short");

    demo->frames.clear();
    demo->frames.reserve(frames);
    CReader runs{data + r.pos, runbytes};
    while (runs.pos < runs.size) {
        const uint32_t record = runs.u16();
        uint32_t length = 0;
        if (!runs.varint(&length) || length == 0 || length > frames - demo->frames.size() ||
            (record & ~FRAMECONTROLS_MASK))
            return refuse(why, whysize, "is damaged: its controls do not make up its frames");
        demo->frames.insert(demo->frames.end(), length, static_cast<CFrameControls>(record));
    }
    if (demo->frames.size() != frames)
        return refuse(why, whysize, "is damaged: its controls do not make up its frames");
    r.pos += runbytes;

    demo->finalchecksum = r.u64();
    const uint32_t blocks = r.u32();
    if (r.cut) return refuse(why, whysize, "is cut short");
    if (blocks != frames / DEMO_BLOCK_FRAMES)
        return refuse(why, whysize, "is damaged: its checksums do not match its frames");
    if (!r.take(static_cast<size_t>(blocks) * 8 + 8)) return refuse(why, whysize, "is cut short");
    demo->blocks.resize(blocks);
    for (uint32_t i = 0; i < blocks; i++)
        demo->blocks[i] = r.u64();
    const size_t checked = r.pos;
    const uint64_t own = r.u64();
    if (own != hashbytes(data, checked))
        return refuse(why, whysize, "is damaged: its bytes do not match its own check");
    if (r.pos != size) return refuse(why, whysize, "has bytes after its end");
    return true;
}

bool loaddemo(const char* path, CDemo* demo, char* error, size_t errorsize) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        snprintf(error, errorsize, "demo %s cannot be opened", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    bool toobig = false;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (bytes.size() + n > DEMO_MAX_BYTES) {
            toobig = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const bool failed = ferror(f);
    fclose(f);
    if (failed) {
        snprintf(error, errorsize, "demo %s cannot be read", path);
        return false;
    }
    if (toobig) {
        snprintf(error, errorsize, "demo %s is larger than any demo (%u bytes)", path,
                 DEMO_MAX_BYTES);
        return false;
    }
    char why[DEMO_ERRORSIZE];
    if (!decodedemo(bytes.data(), bytes.size(), demo, why, sizeof why)) {
        snprintf(error, errorsize, "demo %s %s", path, why);
        return false;
    }
    return true;
}

bool savedemo(const char* path, const CDemo& demo, char* error, size_t errorsize) {
    const std::vector<uint8_t> bytes = encodedemo(demo);
    FILE* f = fopen(path, "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0) ok = false;
    if (!ok) snprintf(error, errorsize, "demo %s could not be written", path);
    return ok;
}
