// The window seam of the page: the SDL 1.2 video calls the game makes, done in software
// over memory surfaces, with each shown frame put on the page's canvas. The game draws
// exactly as natively: the same 16-bit screen, colour keys and format conversions.

#include "platform/web/sdlpage.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

char lasterror[256];            // SDL_GetError's text; set by SDL_SetError
Uint32 initialised;             // the SDL_INIT_* parts started and not yet stopped
SDL_Surface* videosurface;      // the screen SDL_SetVideoMode made, or null
// One shared record, filled again at each SDL_GetVideoInfo call; callers get a pointer to it and
// not a copy.
SDL_VideoInfo videoinfo;        // what SDL_GetVideoInfo reports
// Kept between frames so that showsurface allocates only when the pixel count changes.
std::vector<Uint32> canvasrgba; // the last shown frame as the canvas's RGBA bytes
bool cursorshown = true;        // SDL_ShowCursor's state

// A mask's shift (its lowest bit) and loss (8 minus its width, in bits).
void maskbits(Uint32 mask, Uint8& shift, Uint8& loss) {
    shift = 0;
    loss = 8;
    // A channel that is not there gets loss 8, so that it maps to 0. The early return is needed,
    // as the loop below would never end on a mask of 0.
    if (!mask) return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    int width = 0;
    while (mask & 1) {
        mask >>= 1;
        ++width;
    }
    loss = static_cast<Uint8>(width >= 8 ? 0 : 8 - width);
}

// Builds a format that belongs to one surface; freeformat releases it. Returns null when memory
// runs out, with nothing left allocated.
SDL_PixelFormat* makeformat(int bits, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    SDL_PixelFormat* f = static_cast<SDL_PixelFormat*>(calloc(1, sizeof(SDL_PixelFormat)));
    if (!f) return nullptr;
    f->BitsPerPixel = static_cast<Uint8>(bits);
    // Rounds bits up to whole bytes: 24 bits take 3 bytes.
    f->BytesPerPixel = static_cast<Uint8>((bits + 7) / 8);
    f->alpha = SDL_ALPHA_OPAQUE;
    // Up to 8 bits a pixel is an index, so the format carries 2^bits colours (256 for 8 bits), all
    // black until filled in. Masks stay 0, and pixelrgb and SDL_MapRGB choose their way by whether
    // palette is set.
    if (bits <= 8) {
        f->palette = static_cast<SDL_Palette*>(calloc(1, sizeof(SDL_Palette)));
        if (f->palette) {
            f->palette->ncolors = 1 << bits;
            f->palette->colors =
                static_cast<SDL_Color*>(calloc(f->palette->ncolors, sizeof(SDL_Color)));
        }
        if (!f->palette || !f->palette->colors) {
            if (f->palette) free(f->palette);
            free(f);
            return nullptr;
        }
        f->Rloss = f->Gloss = f->Bloss = f->Aloss = 8;
        return f;
    }
    // Applies only when all three colour masks are 0; the alpha mask is kept as given.
    // SDL_SetVideoMode relies on this for the screen's layout.
    if (!r && !g && !b) { // SDL's defaults for a depth without masks
        if (bits == 16)
            r = 0xF800, g = 0x07E0, b = 0x001F;
        else
            r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    }
    f->Rmask = r, f->Gmask = g, f->Bmask = b, f->Amask = a;
    maskbits(r, f->Rshift, f->Rloss);
    maskbits(g, f->Gshift, f->Gloss);
    maskbits(b, f->Bshift, f->Bloss);
    maskbits(a, f->Ashift, f->Aloss);
    return f;
}

// The colours hang from the palette and the palette from the format, so they are freed from the
// inside out. SDL_FreeSurface calls this for each surface's own format.
void freeformat(SDL_PixelFormat* f) {
    if (!f) return;
    if (f->palette) {
        free(f->palette->colors);
        free(f->palette);
    }
    free(f);
}

// Three-byte pixels are put together lowest byte first, the order writepixel stores them in; the
// two must stay in step.
Uint32 readpixel(const Uint8* p, int bytes) {
    switch (bytes) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
        return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 |
               static_cast<Uint32>(p[2]) << 16;
    default:
        return *reinterpret_cast<const Uint32*>(p);
    }
}

// Bits of v above the pixel's size are cut off, so the caller must pass a value already in the
// target's format.
void writepixel(Uint8* p, int bytes, Uint32 v) {
    switch (bytes) {
    case 1:
        *p = static_cast<Uint8>(v);
        break;
    case 2:
        *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(v);
        break;
    case 3:
        p[0] = static_cast<Uint8>(v);
        p[1] = static_cast<Uint8>(v >> 8);
        p[2] = static_cast<Uint8>(v >> 16);
        break;
    default:
        *reinterpret_cast<Uint32*>(p) = v;
    }
}

// One channel widened to 8 bits as SDL does: the top bits repeated into the lost ones.
Uint8 widen(Uint32 pixel, Uint32 mask, Uint8 shift, Uint8 loss) {
    // Five bits of 16 with loss 3 become 128 + (16 >> 2) = 132, and 31 becomes 248 + 7 = 255, so
    // full brightness stays full.
    Uint32 v = (pixel & mask) >> shift;
    if (loss >= 8) return 0;
    // A channel of three bits or fewer is only shifted up, since 8 - 2 * loss would be a negative
    // shift. Its largest value stays below 255: three bits of 7 give 224.
    if (2 * loss > 8) return static_cast<Uint8>(v << loss);
    return static_cast<Uint8>((v << loss) + (v >> (8 - 2 * loss)));
}

void pixelrgb(Uint32 pixel, const SDL_PixelFormat* f, Uint8& r, Uint8& g, Uint8& b) {
    if (f->palette) {
        // The remainder keeps an index beyond the palette from reading past the colours.
        const SDL_Color& c = f->palette->colors[pixel % f->palette->ncolors];
        r = c.r, g = c.g, b = c.b;
        return;
    }
    r = widen(pixel, f->Rmask, f->Rshift, f->Rloss);
    g = widen(pixel, f->Gmask, f->Gshift, f->Gloss);
    b = widen(pixel, f->Bmask, f->Bshift, f->Bloss);
}

// Formats with a palette count as different even from each other, because equal indices may stand
// for different colours; their pixels go through RGB instead.
bool sameformat(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BitsPerPixel == b->BitsPerPixel && !a->palette && !b->palette &&
           a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask &&
           a->Amask == b->Amask;
}

// Copies w x h pixels from src at (sx, sy) to dst at (dx, dy), both already clipped;
// source pixels of the colour key are left out.
void copypixels(SDL_Surface* src, int sx, int sy, SDL_Surface* dst, int dx, int dy, int w, int h) {
    const SDL_PixelFormat* sf = src->format;
    const SDL_PixelFormat* df = dst->format;
    const int sb = sf->BytesPerPixel, db = df->BytesPerPixel;
    // The colour key is the only surface flag looked at here: SDL_SRCALPHA has no effect and
    // nothing is blended.
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = sf->colorkey;
    const bool same = sameformat(sf, df);
    for (int row = 0; row < h; ++row) {
        const Uint8* from =
            static_cast<const Uint8*>(src->pixels) + (sy + row) * src->pitch + sx * sb;
        Uint8* to = static_cast<Uint8*>(dst->pixels) + (dy + row) * dst->pitch + dx * db;
        // Equal formats without a key need no look at single pixels. memmove and not memcpy,
        // because a surface blitted onto itself may overlap within a row.
        if (same && !keyed) {
            memmove(to, from, static_cast<size_t>(w) * sb);
            continue;
        }
        // The key is compared as a whole 32-bit number, so it must have its upper half clear to
        // match a 16-bit pixel.
        if (same && sb == 2) { // the game's sprites on its screen
            const Uint16* s = reinterpret_cast<const Uint16*>(from);
            Uint16* d = reinterpret_cast<Uint16*>(to);
            for (int x = 0; x < w; ++x)
                if (s[x] != key) d[x] = s[x];
            continue;
        }
        // The pointers advance in the loop's header, so the continue for a keyed pixel still moves
        // both on and leaves the old destination pixel in place.
        for (int x = 0; x < w; ++x, from += sb, to += db) {
            Uint32 pixel = readpixel(from, sb);
            // Compared before conversion, since the key is a value in the source's own format.
            if (keyed && pixel == key) continue;
            if (!same) {
                Uint8 r, g, b;
                pixelrgb(pixel, sf, r, g, b);
                pixel = SDL_MapRGB(const_cast<SDL_PixelFormat*>(df), r, g, b);
            }
            writepixel(to, db, pixel);
        }
    }
}

// Web canvas: sized to the screen and scaled by the page's style sheet.
EM_JS(void, webcanvas_size, (int w, int h), {
    var canvas = Module['canvas'];
    if (!canvas) return;
    canvas.width = w;
    canvas.height = h;
    Module.bopfrayImage = null;
});

// The canvas context is made once and kept. The image is kept too, until the size changes or
// webcanvas_size drops it. The bytes are copied out of the program's memory here, so the caller
// may overwrite its buffer as soon as this returns. rgba must hold w * h * 4 bytes.
EM_JS(void, webcanvas_show, (const void* rgba, int w, int h), {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (!Module.bopfrayContext)
        Module.bopfrayContext = canvas.getContext('2d', {alpha : false, desynchronized : true});
    var image = Module.bopfrayImage;
    if (!image || image.width != w || image.height != h)
        image = Module.bopfrayImage = Module.bopfrayContext.createImageData(w, h);
    image.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
    Module.bopfrayContext.putImageData(image, 0, 0);
    Module.bopfrayFrames = (Module.bopfrayFrames || 0) + 1;
});

// Changes the pointer over the canvas only; the rest of the page keeps its own.
EM_JS(void, webcanvas_cursor, (int shown), {
    if (Module['canvas']) Module['canvas'].style.cursor = shown ? 'default' : 'none';
});

EM_JS(void, webpage_caption, (const char* text), { document.title = UTF8ToString(text); });

// One channel of a pixel at 8 bits: v * 255 / its largest value, rounded down. The
// native window widens the same way, but for green, which it shows up to one step lower;
// both keep the channel's top bits, so the page's picture is the native one at 16 bits.
Uint8 shown(Uint32 pixel, Uint32 mask, Uint8 shift) {
    // The mask shifted down is the channel's largest value: 0xF800 gives 31, and a red of 16
    // becomes 16 * 255 / 31 = 131. A missing channel has a largest value of 0 and must not reach
    // the division.
    const Uint32 largest = mask >> shift;
    return largest ? static_cast<Uint8>(((pixel & mask) >> shift) * 255u / largest) : 0;
}

// The screen on the canvas as RGBA; a 16-bit screen through a table of every colour.
void showsurface(SDL_Surface* s) {
    // Callers pass the surface on unchecked, so a null one is ignored here.
    if (!s || !s->pixels) return;
    const size_t count = static_cast<size_t>(s->w) * s->h;
    // The old content need not be cleared, as each pixel is written again below.
    if (canvasrgba.size() != count) canvasrgba.assign(count, 0);
    const SDL_PixelFormat* f = s->format;
    Uint32* out = canvasrgba.data();
    // Turns one pixel of this surface into a canvas pixel. Palettes are looked up in pixelrgb,
    // which the table path never needs.
    auto rgba = [f](Uint32 pixel) {
        Uint8 r, g, b;
        if (f->palette) {
            pixelrgb(pixel, f, r, g, b);
        } else {
            r = shown(pixel, f->Rmask, f->Rshift);
            g = shown(pixel, f->Gmask, f->Gshift);
            b = shown(pixel, f->Bmask, f->Bshift);
        }
        // Red sits in the lowest byte because WebAssembly memory is little-endian: pure red is
        // 0xFF0000FF and lies in memory as FF 00 00 FF, the canvas's red, green, blue, alpha.
        // Alpha is full whatever the surface holds.
        return 0xFF000000u | static_cast<Uint32>(b) << 16 | static_cast<Uint32>(g) << 8 | r;
    };
    if (f->BytesPerPixel == 2) {
        static std::vector<Uint32> colours; // for the masks of tablemasks
        static Uint32 tablemasks[3];
        // The table depends on the masks and not on the surface, so it survives a new video mode
        // with the same layout. It replaces three divisions per pixel by one lookup.
        if (colours.empty() || tablemasks[0] != f->Rmask || tablemasks[1] != f->Gmask ||
            tablemasks[2] != f->Bmask) {
            colours.resize(65536);
            for (Uint32 p = 0; p < 65536; ++p)
                colours[p] = rgba(p);
            tablemasks[0] = f->Rmask, tablemasks[1] = f->Gmask, tablemasks[2] = f->Bmask;
        }
        for (int y = 0; y < s->h; ++y) {
            // Rows are stepped by pitch, as they may be padded: 321 pixels of 16 bits take 642
            // bytes but are stored in 644.
            const Uint16* row = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                *out++ = colours[row[x]];
        }
    } else {
        for (int y = 0; y < s->h; ++y) {
            const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x)
                *out++ = rgba(readpixel(row + x * f->BytesPerPixel, f->BytesPerPixel));
        }
    }
    webcanvas_show(canvasrgba.data(), s->w, s->h);
}

} // namespace

// ---- errors and start-up ----

extern "C" {

// Text beyond 255 characters is cut off and the end is always terminated. Do not pass
// SDL_GetError's result as an argument: it is the buffer being written.
void SDL_SetError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vsnprintf(lasterror, sizeof lasterror, fmt, args);
    va_end(args);
}

// Points at the one shared buffer, so the text changes with the next error. Success does not clear
// it; look at a call's return value first.
char* SDL_GetError() {
    return lasterror;
}

int SDL_Init(Uint32 flags) {
    return SDL_InitSubSystem(flags);
}

// Adds to the parts already started. With the joystick flag, webstartpads runs each time and marks
// all pads closed, so pads have to be opened after this call.
int SDL_InitSubSystem(Uint32 flags) {
    if (flags & SDL_INIT_JOYSTICK) webstartpads();
    initialised |= flags;
    return 0;
}

// Clears the marks only: the screen surface stays until SDL_Quit or a new mode.
void SDL_QuitSubSystem(Uint32 flags) {
    initialised &= ~flags;
}

Uint32 SDL_WasInit(Uint32 flags) {
    return initialised & flags;
}

// Releases the screen only; other surfaces remain their owners' to free.
void SDL_Quit() {
    if (videosurface) {
        SDL_FreeSurface(videosurface);
        videosurface = nullptr;
    }
    initialised = 0;
}

// Gives null until the video part is started, which tells the caller there is no driver yet.
char* SDL_VideoDriverName(char* namebuf, int maxlen) {
    if (!namebuf || maxlen <= 0 || !(initialised & SDL_INIT_VIDEO)) return nullptr;
    snprintf(namebuf, static_cast<size_t>(maxlen), "%s", "canvas");
    return namebuf;
}

const SDL_VideoInfo* SDL_GetVideoInfo() {
    // The page's canvas is scaled by the browser to fit: the game's own size is the desktop.
    videoinfo.wm_available = 1;
    videoinfo.blit_sw = 1;
    videoinfo.blit_sw_CC = 1;
    videoinfo.blit_fill = 1;
    // Points into the screen itself, so it goes stale when a new mode is set or the screen is
    // freed.
    videoinfo.vfmt = videosurface ? videosurface->format : nullptr;
    // Before the first mode is set, 640 by 480 is reported as the desktop.
    videoinfo.current_w = videosurface ? videosurface->w : 640;
    videoinfo.current_h = videosurface ? videosurface->h : 480;
    return &videoinfo;
}

// ---- surfaces ----

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask,
                                  Uint32 Gmask, Uint32 Bmask, Uint32 Amask) {
    if (width < 0 || height < 0 || width > 16384 || height > 16384 ||
        (depth != 8 && depth != 16 && depth != 24 && depth != 32)) {
        SDL_SetError("Unsupported surface of %dx%d at %d bits", width, height, depth);
        return nullptr;
    }
    SDL_Surface* s = static_cast<SDL_Surface*>(calloc(1, sizeof(SDL_Surface)));
    if (!s) {
        SDL_SetError("Out of memory");
        return nullptr;
    }
    s->format = makeformat(depth, Rmask, Gmask, Bmask, Amask);
    // Other flags are dropped. A colour key in particular starts off and has to be set with
    // SDL_SetColorKey.
    s->flags = flags & SDL_SRCALPHA;
    s->w = width;
    s->h = height;
    s->pitch = static_cast<Uint16>((width * s->format->BytesPerPixel + 3) & ~3);
    s->pixels = calloc(static_cast<size_t>(s->pitch) * (height > 0 ? height : 1), 1);
    s->refcount = 1;
    if (!s->format || !s->pixels) {
        freeformat(s->format);
        free(s->pixels);
        free(s);
        SDL_SetError("Out of memory");
        return nullptr;
    }
    // calloc left the clip rectangle empty, and with that neither blits nor fills would draw
    // anything.
    SDL_SetClipRect(s, nullptr);
    return s;
}

// Counts one owner less and frees at the last one.
void SDL_FreeSurface(SDL_Surface* s) {
    if (!s || --s->refcount > 0) return;
    // Keeps SDL_GetVideoSurface, SDL_GetVideoInfo and SDL_DisplayFormat from using a screen that
    // is gone.
    if (s == videosurface) videosurface = nullptr;
    freeformat(s->format);
    free(s->pixels);
    free(s);
}

// The pixels are ordinary memory and can be reached at any time, so a lock is only a count that
// unlocking takes back.
int SDL_LockSurface(SDL_Surface* s) {
    if (s) ++s->locked;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* s) {
    if (s && s->locked) --s->locked;
}

// Stores the part of rect that lies on the surface. Blits and fills trust this rectangle and check
// no other bounds, so it must not reach outside. A null rect means the whole surface.
SDL_bool SDL_SetClipRect(SDL_Surface* s, const SDL_Rect* rect) {
    if (!s) return SDL_FALSE;
    SDL_Rect full = {0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
    if (!rect) {
        s->clip_rect = full;
        return SDL_TRUE;
    }
    // Works with edges and not sizes: x = -10 with width 30 on a surface 100 wide gives edges 0
    // and 20, so the width becomes 20.
    int x0 = rect->x > 0 ? rect->x : 0, y0 = rect->y > 0 ? rect->y : 0;
    int x1 = rect->x + rect->w < s->w ? rect->x + rect->w : s->w;
    int y1 = rect->y + rect->h < s->h ? rect->y + rect->h : s->h;
    s->clip_rect.x = static_cast<Sint16>(x0);
    s->clip_rect.y = static_cast<Sint16>(y0);
    // With no overlap the size is 0 and the result SDL_FALSE; drawing is then off until another
    // rectangle is set.
    s->clip_rect.w = static_cast<Uint16>(x1 > x0 ? x1 - x0 : 0);
    s->clip_rect.h = static_cast<Uint16>(y1 > y0 ? y1 - y0 : 0);
    return x1 > x0 && y1 > y0 ? SDL_TRUE : SDL_FALSE;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* const f, const Uint8 r, const Uint8 g, const Uint8 b) {
    if (f->palette) { // the nearest colour of the palette
        // Starts above the largest possible distance, 3 * 255 * 255 = 195075, so the first colour
        // is accepted. Of equally near colours the lowest index wins.
        int best = 0, bestdistance = 1 << 30;
        for (int i = 0; i < f->palette->ncolors; ++i) {
            const SDL_Color& c = f->palette->colors[i];
            int dr = c.r - r, dg = c.g - g, db = c.b - b;
            int d = dr * dr + dg * dg + db * db;
            if (d < bestdistance) best = i, bestdistance = d;
            if (d == 0) break;
        }
        return static_cast<Uint32>(best);
    }
    // Cuts each channel to its width and moves it into place: red 200 at 16 bits is 200 >> 3 = 25,
    // and 25 << 11 is 0xC800. A missing channel has loss 8 and adds 0. The alpha bits are all set,
    // so the colour is opaque.
    return (static_cast<Uint32>(r >> f->Rloss) << f->Rshift) |
           (static_cast<Uint32>(g >> f->Gloss) << f->Gshift) |
           (static_cast<Uint32>(b >> f->Bloss) << f->Bshift) | f->Amask;
}

// key is a pixel value in this surface's own format, as SDL_MapRGB returns it, and not an RGB
// colour. It is stored in the format, which surfaces made here do not share.
int SDL_SetColorKey(SDL_Surface* s, Uint32 flag, Uint32 key) {
    if (!s) return -1;
    // Run-length encoding is a speed-up of SDL's own blitter, which this is not.
    if (flag & SDL_SRCCOLORKEY) {
        s->flags |= SDL_SRCCOLORKEY;
        s->format->colorkey = key;
    } else {
        // The flag alone decides whether blits look at the key, since 0 is a valid key too.
        s->flags &= ~SDL_SRCCOLORKEY;
        s->format->colorkey = 0;
    }
    return 0;
}

// Returns a new surface for the caller to free; src keeps its content.
SDL_Surface* SDL_ConvertSurface(SDL_Surface* src, SDL_PixelFormat* fmt, Uint32 flags) {
    if (!src || !fmt) {
        SDL_SetError("Nothing to convert");
        return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurface(flags, src->w, src->h, fmt->BitsPerPixel, fmt->Rmask,
                                            fmt->Gmask, fmt->Bmask, fmt->Amask);
    if (!out) return nullptr;
    // Must come before the pixels are copied, because SDL_MapRGB searches this palette for the
    // nearest colour.
    if (fmt->palette && out->format->palette)
        memcpy(out->format->palette->colors, fmt->palette->colors,
               sizeof(SDL_Color) * static_cast<size_t>(fmt->palette->ncolors));
    // Every pixel, the colour key's too; the key is then the same colour in the new format.
    const Uint32 keyflag = src->flags & SDL_SRCCOLORKEY;
    // With the flag on, copypixels would leave the key's pixels out and they would stay 0 in the
    // new surface. The flag is put back right after.
    src->flags &= ~SDL_SRCCOLORKEY;
    copypixels(src, 0, 0, out, 0, 0, src->w, src->h);
    src->flags |= keyflag;
    if (keyflag) {
        Uint8 r, g, b;
        // Fewer bits can bring colours together: a 24-bit key of 255, 0, 255 becomes 0xF81F at 16
        // bits, and so does 248, 0, 248, which later blits then leave out as well.
        pixelrgb(src->format->colorkey, src->format, r, g, b);
        SDL_SetColorKey(out, SDL_SRCCOLORKEY, SDL_MapRGB(out->format, r, g, b));
    }
    return out;
}

SDL_Surface* SDL_DisplayFormat(SDL_Surface* s) {
    if (!videosurface) {
        SDL_SetError("No video mode has been set");
        return nullptr;
    }
    // The copy matches the screen, so its blits take the direct way in copypixels without
    // converting. It also matches only this mode's format; after a change of depth, blits convert
    // again.
    return SDL_ConvertSurface(s, videosurface->format, 0);
}

// SDL 1.2's clipping: the source rectangle within the source, the destination within the
// destination's clip rectangle; dstrect gets what was drawn.
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    if (!src || !dst) {
        SDL_SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    SDL_Rect full = {0, 0, 0, 0};
    // Without a rectangle the blit goes to the top left corner, and full takes the results nobody
    // reads.
    if (!dstrect) dstrect = &full;
    int srcx, srcy, w, h;
    if (srcrect) {
        srcx = srcrect->x;
        w = srcrect->w;
        // A source starting left of its surface loses that part, and the destination moves right
        // by as much, so the remaining pixels land where they would have: x = -5 with width 20
        // leaves 15 pixels drawn 5 further on.
        if (srcx < 0) {
            w += srcx;
            dstrect->x = static_cast<Sint16>(dstrect->x - srcx);
            srcx = 0;
        }
        // May be negative when the source starts beyond the right edge; w then goes negative too
        // and the check before drawing ends the call.
        int maxw = src->w - srcx;
        if (maxw < w) w = maxw;
        srcy = srcrect->y;
        h = srcrect->h;
        if (srcy < 0) {
            h += srcy;
            dstrect->y = static_cast<Sint16>(dstrect->y - srcy);
            srcy = 0;
        }
        int maxh = src->h - srcy;
        if (maxh < h) h = maxh;
    } else {
        srcx = srcy = 0;
        w = src->w;
        h = src->h;
    }
    const SDL_Rect& clip = dst->clip_rect;
    // Columns left of the clip rectangle: they are skipped in the source as well, so the picture
    // is cut and not moved.
    int dx = clip.x - dstrect->x;
    if (dx > 0) {
        w -= dx;
        dstrect->x = static_cast<Sint16>(dstrect->x + dx);
        srcx += dx;
    }
    // What sticks out on the right, measured after the left side was cut. At x = 630 with width 20
    // and a clip of 0 to 640 it is 10, so 10 columns remain.
    dx = dstrect->x + w - clip.x - clip.w;
    if (dx > 0) w -= dx;
    int dy = clip.y - dstrect->y;
    if (dy > 0) {
        h -= dy;
        dstrect->y = static_cast<Sint16>(dstrect->y + dy);
        srcy += dy;
    }
    dy = dstrect->y + h - clip.y - clip.h;
    if (dy > 0) h -= dy;
    // Nothing visible is not an error. The size is set to 0, though x and y may have been moved
    // already.
    if (w <= 0 || h <= 0) {
        dstrect->w = dstrect->h = 0;
        return 0;
    }
    // The caller's rectangle now holds the clipped area, so one that is reused for the next blit
    // has to be set again first. srcrect is left as it was.
    dstrect->w = static_cast<Uint16>(w);
    dstrect->h = static_cast<Uint16>(h);
    copypixels(src, srcx, srcy, dst, dstrect->x, dstrect->y, w, h);
    return 0;
}

// color is a pixel value in dst's format and is written as it is. A null rect fills the clip
// rectangle, which may be less than the surface. A given rect is changed to the area filled.
int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color) {
    if (!dst) return -1;
    const SDL_Rect& clip = dst->clip_rect;
    int x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.w, y1 = clip.y + clip.h;
    if (rect) {
        if (rect->x > x0) x0 = rect->x;
        if (rect->y > y0) y0 = rect->y;
        if (rect->x + rect->w < x1) x1 = rect->x + rect->w;
        if (rect->y + rect->h < y1) y1 = rect->y + rect->h;
        // Returns before any write when rect and clip rectangle do not meet; only the size is
        // changed to tell the caller.
        if (x1 <= x0 || y1 <= y0) {
            rect->w = rect->h = 0;
            return 0;
        }
        rect->x = static_cast<Sint16>(x0);
        rect->y = static_cast<Sint16>(y0);
        rect->w = static_cast<Uint16>(x1 - x0);
        rect->h = static_cast<Uint16>(y1 - y0);
    }
    const int bytes = dst->format->BytesPerPixel;
    for (int y = y0; y < y1; ++y) {
        Uint8* p = static_cast<Uint8*>(dst->pixels) + y * dst->pitch + x0 * bytes;
        for (int x = x0; x < x1; ++x, p += bytes)
            writepixel(p, bytes, color);
    }
    return 0;
}

// ---- the screen ----

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    if (!(initialised & SDL_INIT_VIDEO)) SDL_InitSubSystem(SDL_INIT_VIDEO);
    // Any other depth becomes 16, so the caller should look at the returned surface's format and
    // not assume the depth it asked for.
    if (bpp != 16 && bpp != 32) bpp = 16;
    // A page cannot take the whole screen without a click: full screen is refused,
    // and the window stays.
    (void)flags;
    // Made before the old screen is freed, so a failure leaves the current mode working. The zero
    // masks select makeformat's default layout.
    SDL_Surface* made = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bpp, 0, 0, 0, 0);
    if (!made) return nullptr;
    // Ends the life of the earlier screen, so pointers to it or its format must be fetched again.
    // SDL_FreeSurface also sets videosurface to null, so the new one has to be stored after this.
    if (videosurface) SDL_FreeSurface(videosurface);
    videosurface = made;
    // Setting a canvas's size clears it, so the page shows nothing of the new mode until the next
    // flip or update.
    webcanvas_size(width, height);
    return videosurface;
}

SDL_Surface* SDL_GetVideoSurface() {
    return videosurface;
}

// There is no back buffer to swap: the surface is converted and copied whole, and its pixels stay
// as they are for the next frame.
int SDL_Flip(SDL_Surface* s) {
    showsurface(s);
    return 0;
}

// The rectangle is ignored and the whole surface shown, so a series of small updates costs a full
// frame each.
void SDL_UpdateRect(SDL_Surface* s, Sint32, Sint32, Uint32, Uint32) {
    showsurface(s);
}

// A null title keeps the current one; the icon title has no use here.
void SDL_WM_SetCaption(const char* title, const char*) {
    if (title) webpage_caption(title);
}

void SDL_WM_SetIcon(SDL_Surface*, Uint8*) {
    // The page's icon is the site's; a window icon has no place there.
}

// Returns the state before the call. Any other value, such as SDL_QUERY, only asks and leaves the
// canvas alone.
int SDL_ShowCursor(int toggle) {
    const int was = cursorshown ? SDL_ENABLE : SDL_DISABLE;
    if (toggle == SDL_ENABLE || toggle == SDL_DISABLE) {
        cursorshown = toggle == SDL_ENABLE;
        webcanvas_cursor(cursorshown);
    }
    return was;
}

} // extern "C"
