#include "gfx/font.h"

#include "gfx/video.h"
#include "platform/datafile.h"

#include <cstdarg>
#include <cstdio>

CFont fonts[3];          // the game's three fonts, loaded once by loadresources
CFont& font0 = fonts[0]; // small text: loading line, scores, menu help
CFont& font1 = fonts[1]; // highlighted small text
CFont& font2 = fonts[2]; // large text: menu items and announcements

#define FONT_FIRSTCODE 33 // '!': the glyph between runs 0 and 1
#define FONT_NOPIXEL 0xFFFFFFFFu

uint32_t getpixel(SDL_Surface* surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return FONT_NOPIXEL;
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const SDL_PixelFormat* f = surface->format;
    switch (f->BytesPerPixel) {
    case 1:
        return row[x];
    case 2:
        return reinterpret_cast<const Uint16*>(row)[x];
    case 3: {
        const Uint8* p = row + 3 * x;
        return SDL_MapRGB(surface->format, p[f->Rshift / 8], p[f->Gshift / 8], p[f->Bshift / 8]);
    }
    case 4:
        return reinterpret_cast<const Uint32*>(row)[x];
    default:
        return FONT_NOPIXEL;
    }
}

// Finds the marker runs of row 0 and the transparent colour. False when the image
// has fewer than two runs: without them there is not even a space advance.
static bool buildfontdata(SDL_Surface* surface, CFontData& data) {
    if (SDL_LockSurface(surface) < 0) return false;
    Uint32 marker = SDL_MapRGB(surface->format, 255, 0, 255);
    int w = surface->h > 0 ? surface->w : 0; // no marker row in an image without rows
    data.runcount = 0;
    for (int x = 0; x < w && data.runcount < FONT_MAXRUNS; x++) {
        if (getpixel(surface, x, 0) != marker) continue;
        data.markers[2 * data.runcount] = x;
        while (x < w && getpixel(surface, x, 0) == marker)
            x++;
        data.markers[2 * data.runcount + 1] = x;
        data.runcount++;
    }
    Uint32 transparent = data.runcount >= 2 ? getpixel(surface, 0, surface->h - 1) : 0;
    SDL_UnlockSurface(surface);
    if (data.runcount < 2) return false;
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, transparent);
    return true;
}

CFont::CFont() : data(nullptr) {}

CFont::~CFont() {
    free();
}

void CFont::free() {
    if (!data) return;
    SDL_FreeSurface(data->surface);
    delete data;
    data = nullptr;
}

bool CFont::load(const char* path) {
    return loadrw(openimage(path), path);
}

bool CFont::loadrw(SDL_RWops* rw, const char* path) {
    if (!path) path = "";
    printf("loading font %s ... ", path);
    SDL_Surface* surface = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!surface) {
        printf("\n ERROR: couldn't load file %s: %s\n", path, SDL_GetError());
        return false;
    }
    CFontData* built = new CFontData;
    built->surface = surface;
    if (!buildfontdata(surface, *built)) {
        SDL_FreeSurface(surface);
        delete built;
        printf("\n ERROR: an error occurred while loading the font.\n");
        return false;
    }
    free();
    data = built;
    printf("done\n");
    return true;
}

// Pixels the pen moves for one byte; draws nothing itself.
static int advance(const CFontData& data, char byte) {
    int c = static_cast<signed char>(byte);
    const int32_t* m = data.markers;
    if (c < FONT_FIRSTCODE || c - 32 >= data.runcount) return m[2] - m[1];
    int left = c - FONT_FIRSTCODE, right = left + 1;
    return m[2 * right] - m[2 * left + 1];
}

void CFont::draw(int x, int y, const char* text) {
    if (y < 0 || !text || !data || !screen) return;
    const int32_t* m = data->markers;
    Uint16 lineheight = static_cast<Uint16>(height());
    SDL_Rect src, dst;
    src.y = 1;
    src.h = lineheight;
    int pen = x; // pixels
    for (const char* p = text; *p; p++) {
        if (pen > screen->w) break;
        int c = static_cast<signed char>(*p);
        if (c >= FONT_FIRSTCODE && c - 32 < data->runcount) {
            int left = c - FONT_FIRSTCODE, right = left + 1;
            int startl = m[2 * left], endl = m[2 * left + 1];
            int startr = m[2 * right], endr = m[2 * right + 1];
            int midl = (startl + endl) / 2, midr = (startr + endr) / 2;
            // Half the left separator lies before the pen: neighbours overlap there.
            int dstx = static_cast<int>(static_cast<float>(pen) - (endl - startl) * 0.5f);
            src.x = static_cast<Sint16>(midl);
            src.w = static_cast<Uint16>(midr - midl);
            // A column beyond 16 bits would wrap back onto the screen.
            if (dstx >= -32768) {
                dst.x = static_cast<Sint16>(dstx);
                dst.y = static_cast<Sint16>(y);
                dst.w = src.w;
                dst.h = lineheight;
                SDL_BlitSurface(data->surface, &src, screen, &dst);
            }
        }
        pen += advance(*data, *p);
    }
}

void CFont::drawf(int x, int y, const char* format, ...) {
    char text[FONT_TEXTSIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    draw(x, y, text);
}

int CFont::width(const char* text) const {
    if (!text || !data) return 0;
    int sum = 0; // pixels
    for (const char* p = text; *p; p++)
        sum += advance(*data, *p);
    return sum;
}

int CFont::height() const {
    return data ? data->surface->h - 1 : 0;
}
