/*
 * Builds BMP files byte by byte and reads screen pixels back as letters, so that tests can compare
 * drawn glyphs with short strings. A font description becomes a file when writefontbmp passes
 * fontpixel to writebmp as its colour source. Clearing the screen to blue before drawing makes
 * untouched columns read as 'B'.
 */
#include "bmpwriter.h"

#include "gfx/video.h"
#include "support/bytes.h"
#include "support/testsupport.h"

#include <fstream>
#include <map>

namespace {

// Packs a colour as 0xRRGGBB, so magenta is 0xFF00FF. Stored low byte first, the same value serves
// as a 32-bit pixel.
unsigned key(CRgb c) {
    return (c.r << 16) | (c.g << 8) | c.b;
}

} // namespace

void writebmp(const std::string& path, int w, int h, int bpp,
              const std::function<CRgb(int, int)>& pixel) {
    // A repeated colour leaves the map alone, so indices run 0, 1, 2 without gaps. An 8-bit file
    // calls pixel twice per position, and both calls must agree for the lookup below to find its
    // index.
    std::map<unsigned, int> palette; // colour -> index, 8-bit files only
    if (bpp == 8)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                palette.emplace(key(pixel(x, y)), static_cast<int>(palette.size()));
    // BMP rows are padded to a multiple of 4 bytes: 15 pixels at 24 bits take 45 bytes, stored as
    // 48.
    int rowbytes = (w * bpp / 8 + 3) & ~3;
    int palettebytes = bpp == 8 ? 4 * 256 : 0;
    int offset = 14 + 40 + palettebytes;

    std::string s = "BM";
    putle32(s, offset + rowbytes * h);
    putle32(s, 0);
    putle32(s, offset);
    putle32(s, 40);
    putle32(s, w);
    putle32(s, h);
    putle16(s, 1);
    putle16(s, bpp);
    putle32(s, 0); // uncompressed; 16 bits means 5-5-5
    putle32(s, rowbytes * h);
    putle32(s, 2835);
    putle32(s, 2835);
    putle32(s, bpp == 8 ? 256 : 0);
    putle32(s, 0);
    if (bpp == 8) {
        std::string entries(4 * 256, '\0');
        // The map iterates by colour, not by index, so each entry is placed at 4 * index, blue
        // first.
        for (const auto& [colour, index] : palette) {
            entries[4 * index] = static_cast<char>(colour & 0xFF);
            entries[4 * index + 1] = static_cast<char>((colour >> 8) & 0xFF);
            entries[4 * index + 2] = static_cast<char>(colour >> 16);
        }
        s += entries;
    }
    for (int y = h - 1; y >= 0; y--) { // bottom-up
        std::string row;
        for (int x = 0; x < w; x++) {
            CRgb c = pixel(x, y);
            switch (bpp) {
            case 8:
                row += static_cast<char>(palette[key(c)]);
                break;
            case 16:
                // Keeps the top five bits of each channel: magenta becomes 0x7C1F.
                putle16(row, ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
                break;
            case 24:
                row += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
                break;
            default:
                putle32(row, key(c));
                break;
            }
        }
        row.resize(rowbytes, '\0');
        s += row;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
}

CRgb fontpixel(const CFontImage& image, int x, int y) {
    const CRgb black = {0, 0, 0}, magenta = {255, 0, 255}, green = {0, 255, 0};
    const CRgb white = {255, 255, 255}, red = {255, 0, 0};
    // Tested before the runs, so separators stop one row above the bottom.
    if (y == image.height - 1) return black;
    for (size_t i = 0; i < image.runs.size(); i++) {
        const auto& run = image.runs[i];
        if (x >= run.first && x < run.second) return y == 0 ? magenta : green;
        // A body needs a run on both sides; columns after the last run stay black.
        bool body = i + 1 < image.runs.size() && x >= run.second && x < image.runs[i + 1].first;
        if (body && y > 0) return i % 2 == 0 ? white : red;
    }
    return black;
}

void writefontbmp(const std::string& path, const CFontImage& image, int bpp) {
    writebmp(path, image.width, image.height, bpp,
             [&](int x, int y) { return fontpixel(image, x, y); });
}

std::string screenrow(int x0, int x1, int y) {
    std::string letters;
    for (int x = x0; x <= x1; x++) {
        Uint8 r, g, b;
        readrgb(screen, x, y, r, g, b);
        // The gap between 50 and 200 absorbs rounding in a 16-bit screen format; values inside it
        // give '?'.
        char c = '?';
        if (r > 200 && g > 200 && b > 200)
            c = 'W';
        else if (r < 50 && g < 50 && b > 200)
            c = 'B';
        else if (r > 200 && g < 50 && b < 50)
            c = 'R';
        else if (r < 50 && g > 200 && b < 50)
            c = 'G';
        else if (r < 50 && g < 50 && b < 50)
            c = 'K';
        else if (r > 200 && g < 50 && b > 200)
            c = 'M';
        letters += c;
    }
    return letters;
}

void clearscreen() {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 255));
}
