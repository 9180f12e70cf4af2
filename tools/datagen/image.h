#pragma once
// A plain 24-bit RGB picture the generator draws into and writes as BMP.

#include <cstdint>
#include <string>
#include <vector>

struct CColour {
    uint8_t r, g, b;
    bool operator==(const CColour& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const CColour& o) const { return !(*this == o); }
};

// Pure magenta: the transparent colour of every colour-keyed image.
const CColour COLOUR_KEY = {255, 0, 255};

// c1 and c2 mixed, t in 0..1 (0 gives c1).
CColour mix(CColour c1, CColour c2, float t);
// The colour scaled in brightness by f (1 keeps it), clamped.
CColour shade(CColour c, float f);

class CImage {
  public:
    CImage() : w(0), h(0) {}
    CImage(int width, int height, CColour fill);
    int width() const { return w; }
    int height() const { return h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    CColour get(int x, int y) const;
    // Writes are clipped: drawing code may run over the edge.
    void set(int x, int y, CColour c);
    void fillrect(int x, int y, int rw, int rh, CColour c);
    // Copies src onto this image at (x, y), skipping pixels of the key colour.
    void blitkeyed(const CImage& src, int x, int y);
    CImage mirrored() const;
    // Writes a 24-bit Windows BMP; false when the file cannot be written.
    bool savebmp(const std::string& path) const;

  private:
    int w, h;
    std::vector<CColour> pixels;
};

// The picture drawn at w x h pixels as 8-bit RGBA rows, top row first: each output pixel
// averages the source pixels it covers, weighted by the area covered, and COLOUR_KEY
// pixels count as fully transparent. At a whole multiple of the size every pixel becomes
// a sharp block; between them edges blend. Integer arithmetic, so every run gives the
// same bytes.
std::vector<uint8_t> resampledrgba(const CImage& img, int w, int h);

// A small deterministic random generator so every run writes the same bytes.
class CRandom {
  public:
    explicit CRandom(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t next();
    // Uniform in 0..n-1 (n > 0).
    int below(int n) { return (int)(next() % (uint32_t)n); }
    // Uniform in 0..1.
    float unit() { return (next() & 0xffffff) / 16777216.0f; }

  private:
    uint32_t state;
};

// A stable hash of a cell position, for picking tile variants.
uint32_t cellhash(int x, int y, int salt);
