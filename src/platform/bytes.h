#pragma once
// Little-endian numbers in byte strings: how every file and packet of the game stores
// them. A writer appends to a vector that keeps its room; a reader walks forward through
// bytes it was given and, asked for more than are left, reads 0 and remembers it was cut.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The n-byte little-endian number at p (n at most 8).
inline uint64_t getle(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; i++)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

struct CByteWriter {
    std::vector<uint8_t>* out;
    // The low n bytes of v, least significant first.
    void put(uint64_t v, int n) {
        for (int i = 0; i < n; i++)
            out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u8(uint32_t v) { put(v, 1); }
    void u16(uint32_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out->insert(out->end(), b, b + n);
    }
};

struct CByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool cut = false; // a read went past the end: it and every read after it gave 0
    // Whether n more bytes are there; sets cut when not.
    bool has(size_t n) {
        if (cut || size - pos < n) cut = true;
        return !cut;
    }
    uint64_t get(int n) {
        if (!has(static_cast<size_t>(n))) return 0;
        pos += static_cast<size_t>(n);
        return getle(data + pos - n, n);
    }
    uint32_t u8() { return static_cast<uint32_t>(get(1)); }
    uint32_t u16() { return static_cast<uint32_t>(get(2)); }
    uint32_t u32() { return static_cast<uint32_t>(get(4)); }
    uint64_t u64() { return get(8); }
    // The next n bytes, stepped over; null when they are not all there.
    const uint8_t* take(size_t n) {
        if (!has(n)) return nullptr;
        pos += n;
        return data + pos - n;
    }
    // The next n bytes copied to out; out is left alone when they are not all there.
    void raw(void* out, size_t n) {
        if (const uint8_t* p = take(n)) memcpy(out, p, n);
    }
};
