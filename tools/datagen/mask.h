#pragma once
// One-bit shapes (glyphs, logo letters) and the ways the generator enlarges and outlines them.

#include <cstddef>
#include <vector>

struct CMask {
    int w = 0, h = 0;
    std::vector<unsigned char> bits;
    CMask() {}
    CMask(int width, int height) : w(width), h(height), bits((size_t)width * height, 0) {}
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && bits[(size_t)y * w + x];
    }
    void put(int x, int y, bool v) {
        if (x >= 0 && y >= 0 && x < w && y < h) bits[(size_t)y * w + x] = v;
    }
};

// Doubles the size, rounding off diagonal steps (the classic pixel-art 2x rule).
CMask scale2x(const CMask& m);
// Enlarges by an integer factor with bilinear sampling and a 0.5 threshold: smooth curves.
CMask smoothscale(const CMask& m, int factor);
// The mask grown by radius pixels in every direction (a round pen), on a canvas that
// keeps its size; the caller leaves room.
CMask grow(const CMask& m, float radius);
// A copy with room of pad pixels on every side.
CMask padded(const CMask& m, int pad);
