#pragma once
// Proportional bitmap fonts. Row 0 of the image carries magenta marker runs that
// separate the glyphs of codes 33..127; the rows below hold the glyphs.

#include <SDL.h>
#include <cstdint>

#define FONT_MAXRUNS 256  // marker runs kept; later runs of a wider image are ignored
#define FONT_TEXTSIZE 256 // bytes of drawf's buffer: at most 255 characters are drawn

struct CFontData {
    SDL_Surface* surface;              // owned, in the BMP's own pixel format
    int32_t markers[2 * FONT_MAXRUNS]; // run n: first column 2n, first column after it 2n+1
    int32_t runcount;                  // marker runs found, 2..FONT_MAXRUNS
};

class CFont {
  public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Frees the surface and the font data; the font is empty afterwards.
    void free();
    bool load(const char* path);
    // Builds the font from a BMP stream, which the call closes (null: the open failed);
    // load() goes through here. A failed load keeps the font as it was.
    bool loadrw(SDL_RWops* rw, const char* path);
    // Draws at pen column x, top row y of screen; nothing when y < 0, text is null or
    // the font is empty.
    void draw(int x, int y, const char* text);
    void drawf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int width(const char* text) const; // pixels; 0 for an empty font
    int height() const;                // line height in pixels; 0 for an empty font

    CFontData* data; // null until a load succeeds
};

extern CFont fonts[3]; // font0, font1, font2
extern CFont& font0;   // small text
extern CFont& font1;   // highlight text, same line height as font0
extern CFont& font2;   // large menu and announcement text

// One pixel value of a surface in its own format (1..4 bytes per pixel); the surface
// must be locked. 0xFFFFFFFF for other depths and for points outside the surface.
uint32_t getpixel(SDL_Surface* surface, int x, int y);
