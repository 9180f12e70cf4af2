#pragma once
// Writes the small BMP fixtures of the graphics tests at any depth the game reads.

#include <SDL.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct CRgb {
    Uint8 r, g, b;
};

// A BMP file of w x h pixels at 8 (palette), 16 (5-5-5), 24 or 32 bits per pixel,
// with pixel(x, y) giving each colour, y counted from the top.
void writebmp(const std::string& path, int w, int h, int bpp,
              const std::function<CRgb(int, int)>& pixel);

// A font fixture: magenta marker runs in row 0 (start, first column after), green
// separator columns below them, glyph bodies alternating white and red starting
// with white for '!', black elsewhere; the bottom row is black (the transparent colour).
struct CFontImage {
    std::vector<std::pair<int, int>> runs;
    int width;
    int height;
};
CRgb fontpixel(const CFontImage& image, int x, int y);
void writefontbmp(const std::string& path, const CFontImage& image, int bpp);

// Screen row y from column x0 to x1 inclusive as letters: B blue, W white, R red,
// G green, K black, M magenta, ? other.
std::string screenrow(int x0, int x1, int y);
// Fills the whole screen with blue, the "untouched" colour of the tests.
void clearscreen();
