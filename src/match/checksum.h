#pragma once
// A 64-bit checksum of the whole match state: two runs that agree on it agree on
// every player, effect, the mode, the bounce, the random generator and the scores.
// Pointers never enter it: a player counts by its slot, an image or font by its
// place in the resource tables.

#include <cstdint>

class CSprite;
class CFont;
class CPlayer;

// Tags that tell the effect kinds apart in a checksum.
enum { EFFECTKIND_CLOUD = 1, EFFECTKIND_CORPSE, EFFECTKIND_TEXT, EFFECTKIND_FLYINGCORPSE };

class CStateHash {
  public:
    void add(uint32_t v) {
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    void add(int32_t v) { add(static_cast<uint32_t>(v)); }
    void add(bool v) { add(v ? 1u : 0u); }
    void add(float v); // its bits: runs must agree exactly, not nearly
    void addtext(const char* text);
    void addsprite(const CSprite* sprite);
    void addfont(const CFont* font);
    void addplayer(const CPlayer* player); // its slot, or -1 for none
    uint64_t value() const { return h; }

  private:
    uint64_t h = 0xcbf29ce484222325ull;
};

// The checksum of the running match's state.
uint64_t matchchecksum();

// Every this many frames the running match prints its checksum; 0 (the default) never.
extern int checksumevery;
