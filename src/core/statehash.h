#pragma once
// A 64-bit checksum of match state, fed one value at a time: two runs that feed the same
// values in the same order agree on it. A leaf: the owners of images, fonts and players
// say how theirs are fed (by their place in a table, never a pointer).

#include <cstdint>
#include <cstring>

class CStateHash {
  public:
    void add(uint32_t v) {
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    void add(int32_t v) { add(static_cast<uint32_t>(v)); }
    void add(bool v) { add(v ? 1u : 0u); }
    // Its bits: runs must agree exactly, not nearly.
    void add(float v) {
        uint32_t bits;
        memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    // Its length and characters; a null text counts as no length at all.
    void addtext(const char* text) {
        if (!text) {
            add(0xffffffffu);
            return;
        }
        const size_t n = strlen(text);
        add(static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; i++)
            add(static_cast<uint32_t>(static_cast<unsigned char>(text[i])));
    }
    uint64_t value() const { return h; }

  private:
    uint64_t h = 0xcbf29ce484222325ull;
};

// Tags that tell the effect kinds apart in a checksum.
enum { EFFECTKIND_CLOUD = 1, EFFECTKIND_CORPSE, EFFECTKIND_TEXT, EFFECTKIND_FLYINGCORPSE };
