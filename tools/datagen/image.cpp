/*
 * Holds the pixel image the generators draw on, with its colour arithmetic, its export as a 24-bit
 * BMP or as resampled RGBA, and the repeatable pseudo-random numbers. Pixels lie row by row from
 * the top in one vector, and get and set check bounds, so drawing code may run over the edges.
 * COLOUR_KEY means "nothing here": blitkeyed skips it and resampledrgba turns it into
 * transparency, whereas savebmp writes it as an ordinary colour.
 */
#include "image.h"

#include <algorithm>
#include <cstdio>

static uint8_t clampbyte(float v) {
    if (v < 0) return 0;
    if (v > 255) return 255;
    // Adding a half rounds to nearest, as the cast alone would truncate: 99.6 becomes 100.
    return (uint8_t)(v + 0.5f);
}

CColour mix(CColour c1, CColour c2, float t) {
    // A t outside 0 to 1 extrapolates past the end colours, and clampbyte then keeps each channel
    // in range.
    return {clampbyte(c1.r + (c2.r - c1.r) * t), clampbyte(c1.g + (c2.g - c1.g) * t),
            clampbyte(c1.b + (c2.b - c1.b) * t)};
}

CColour shade(CColour c, float f) {
    return {clampbyte(c.r * f), clampbyte(c.g * f), clampbyte(c.b * f)};
}

CImage::CImage(int width, int height, CColour fill)
    : w(width), h(height), pixels((size_t)width * height, fill) {}

CColour CImage::get(int x, int y) const {
    // Outside reads as empty, which lets neighbour tests run at the borders without checks of
    // their own.
    if (!inside(x, y)) return COLOUR_KEY;
    return pixels[(size_t)y * w + x];
}

void CImage::set(int x, int y, CColour c) {
    if (inside(x, y)) pixels[(size_t)y * w + x] = c;
}

void CImage::fillrect(int x, int y, int rw, int rh, CColour c) {
    for (int j = y; j < y + rh; j++)
        for (int i = x; i < x + rw; i++)
            set(i, j, c);
}

void CImage::blitkeyed(const CImage& src, int x, int y) {
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++) {
            CColour c = src.get(i, j);
            if (c != COLOUR_KEY) set(x + i, y + j, c);
        }
}

CImage CImage::mirrored() const {
    CImage out(w, h, COLOUR_KEY);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            out.set(w - 1 - i, j, get(i, j));
    return out;
}

// How much of source pixel i (of n) output pixel o (of m) covers, in units of 1/(n*m) of
// the width: source pixel i spans [i*m, (i+1)*m), output pixel o spans [o*n, (o+1)*n).
static int overlap(int i, int m, int o, int n) {
    // Shrinking 32 to 24, source pixel 1 spans 24 to 48 and output pixel 0 spans 0 to 32, so they
    // share 8. Integers keep the sums exact.
    int from = std::max(i * m, o * n), to = std::min((i + 1) * m, (o + 1) * n);
    return to > from ? to - from : 0;
}

std::vector<uint8_t> resampledrgba(const CImage& img, int w, int h) {
    const int sw = img.width(), sh = img.height();
    std::vector<uint8_t> out((size_t)w * h * 4, 0);
    for (int oy = 0; oy < h; oy++)
        for (int ox = 0; ox < w; ox++) {
            // Only the source pixels under this output pixel can overlap it.
            const int x0 = ox * sw / w, x1 = std::min(sw - 1, ((ox + 1) * sw - 1) / w);
            // The -1 leaves out a source pixel that merely touches the far border; the minimum
            // keeps the index inside the image.
            const int y0 = oy * sh / h, y1 = std::min(sh - 1, ((oy + 1) * sh - 1) / h);
            uint64_t opaque = 0, r = 0, g = 0, b = 0;
            for (int sy = y0; sy <= y1; sy++)
                for (int sx = x0; sx <= x1; sx++) {
                    CColour c = img.get(sx, sy);
                    if (c == COLOUR_KEY) continue;
                    uint64_t area = (uint64_t)overlap(sx, w, ox, sw) * overlap(sy, h, oy, sh);
                    opaque += area;
                    r += area * c.r;
                    g += area * c.g;
                    b += area * c.b;
                }
            if (opaque == 0) continue;                // nothing drawn here: fully transparent
            const uint64_t whole = (uint64_t)sw * sh; // the area of one output pixel
            uint8_t* p = &out[((size_t)oy * w + ox) * 4];
            // Divides by the opaque area, not the whole, so empty pixels thin the alpha without
            // darkening the colour. Adding half the divisor rounds to nearest.
            p[0] = (uint8_t)((r + opaque / 2) / opaque);
            p[1] = (uint8_t)((g + opaque / 2) / opaque);
            p[2] = (uint8_t)((b + opaque / 2) / opaque);
            // Halving 32x32 to 16x16, each source pixel covers 256 of 1024; with three of four
            // drawn, alpha is 191.
            p[3] = (uint8_t)((opaque * 255 + whole / 2) / whole);
        }
    return out;
}

static void put16(std::vector<uint8_t>& b, uint32_t v) {
    // BMP fields are little-endian, so the low byte goes first.
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}

static void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

bool CImage::savebmp(const std::string& path) const {
    // A width of 33 needs 99 bytes, rounded up to 100, so each row gets one zero byte after its
    // pixels.
    const uint32_t rowbytes = ((uint32_t)w * 3 + 3) & ~3u; // rows are padded to 4 bytes
    const uint32_t datasize = rowbytes * (uint32_t)h;
    std::vector<uint8_t> b;
    b.reserve(54 + datasize);
    b.push_back('B');
    b.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and also the offset at which the
    // pixels start.
    put32(b, 54 + datasize);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40); // BITMAPINFOHEADER
    put32(b, (uint32_t)w);
    put32(b, (uint32_t)h); // positive height: rows stored bottom-up
    put16(b, 1);
    put16(b, 24);
    put32(b, 0); // no compression
    put32(b, datasize);
    put32(b, 2835); // 72 dpi in pixels per metre
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) {
            CColour c = get(x, y);
            // BMP stores 24-bit pixels as blue, green, red.
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
        for (uint32_t p = (uint32_t)w * 3; p < rowbytes; p++)
            b.push_back(0);
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose stands first so that the file is closed even after a short write.
    return fclose(f) == 0 && ok;
}

uint32_t CRandom::next() {
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

uint32_t cellhash(int x, int y, int salt) {
    // The casts make negative coordinates and overflow wrap in a defined way. No state is kept, so
    // a cell gets the same value in whatever order cells are visited.
    uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
