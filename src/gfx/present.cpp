#include "gfx/present.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

// The first fields of SDL2's surface and pixel format, as SDL2 lays them out; only
// these are read.
struct CSurface20 {
    Uint32 flags;
    struct CFormat20 {
        Uint32 format;
        void* palette;
        Uint8 bitsperpixel, bytesperpixel, padding[2];
        Uint32 rmask, gmask, bmask, amask;
    } * format;
    int w, h, pitch;
    void* pixels;
};

// The first field of SDL2's renderer description, and room for the rest.
struct CRendererInfo20 {
    const char* name;
    Uint8 rest[128];
};

struct CWindowApi {
    void* (*getwindow)();                         // sdl12-compat's window
    CSurface20* (*getsurface)(void*);             // SDL_GetWindowSurface
    int (*updatesurface)(void*);                  // SDL_UpdateWindowSurface
    void* (*getrenderer)(void*);                  // SDL_GetRenderer
    int (*rendererinfo)(void*, CRendererInfo20*); // SDL_GetRendererInfo
    bool found = false;
};

const CWindowApi& windowapi() {
    static CWindowApi api;
    static bool looked = false;
    if (looked) return api;
    looked = true;
    // Only when SDL 1.2 is sdl12-compat, which has loaded SDL2 already.
    api.getwindow = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!api.getwindow || !sdl2) return api;
    api.getsurface = reinterpret_cast<CSurface20* (*)(void*)>(dlsym(sdl2, "SDL_GetWindowSurface"));
    // Looked up by name first, so a preloaded library that times the updates sees them.
    void* update = dlsym(RTLD_DEFAULT, "SDL_UpdateWindowSurface");
    api.updatesurface =
        reinterpret_cast<int (*)(void*)>(update ? update : dlsym(sdl2, "SDL_UpdateWindowSurface"));
    api.getrenderer = reinterpret_cast<void* (*)(void*)>(dlsym(sdl2, "SDL_GetRenderer"));
    api.rendererinfo =
        reinterpret_cast<int (*)(void*, CRendererInfo20*)>(dlsym(sdl2, "SDL_GetRendererInfo"));
    api.found = api.getsurface && api.updatesurface && api.getrenderer && api.rendererinfo;
    return api;
}

// Every 16-bit colour as SDL converts it for a 32-bit window with these masks: the
// screen blitted to a 32-bit surface, then the window's alpha set or cleared as SDL's
// copy of the texture does. SDL's conversion takes each byte of a pixel on its own, so
// a colour is the low byte's part or'd with the high byte's: two tables of 256 that stay
// in the cache where one of 65536 would not.
struct CColourTable {
    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    std::vector<Uint32> low, high;
};

bool maketable(CColourTable& table, const SDL_PixelFormat* from, const CSurface20::CFormat20* to) {
    table.low.clear();
    table.high.clear();
    SDL_Surface* all = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 16, from->Rmask, from->Gmask,
                                            from->Bmask, from->Amask);
    SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 32, 0x00FF0000, 0x0000FF00,
                                             0x000000FF, 0xFF000000);
    bool ok = all && wide;
    if (ok) {
        for (int y = 0; y < 256; ++y) {
            Uint16* row =
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(all->pixels) + y * all->pitch);
            for (int x = 0; x < 256; ++x)
                row[x] = static_cast<Uint16>(y * 256 + x);
        }
        ok = SDL_BlitSurface(all, nullptr, wide, nullptr) == 0;
    }
    std::vector<Uint32> colours;
    if (ok) {
        colours.resize(65536);
        Uint32 rgb = to->rmask | to->gmask | to->bmask;
        for (int y = 0; y < 256; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(wide->pixels) +
                                                                y * wide->pitch);
            for (int x = 0; x < 256; ++x)
                colours[y * 256 + x] = to->amask ? (row[x] | to->amask) : (row[x] & rgb);
        }
        table.low.assign(colours.begin(), colours.begin() + 256);
        table.high.resize(256);
        for (int y = 0; y < 256; ++y)
            table.high[y] = colours[y * 256];
        // Only if every colour splits so; another SDL keeps its own flip.
        for (int p = 0; ok && p < 65536; ++p)
            ok = (table.low[p & 0xFF] | table.high[p >> 8]) == colours[p];
    }
    if (ok) {
        table.rmask = to->rmask;
        table.gmask = to->gmask;
        table.bmask = to->bmask;
        table.amask = to->amask;
    } else {
        table.low.clear();
        table.high.clear();
    }
    SDL_FreeSurface(all);
    SDL_FreeSurface(wide);
    return ok;
}

CColourTable table;      // for the window format last shown to
bool lastdirect = false; // what the last showscreen did

// The 16-bit rows the window's surface was last converted from, and that surface: a row
// that is the same again is already there. The whole surface is still handed to the
// window every frame, so one uncovered is whole again at the next frame.
struct CShownRows {
    const CSurface20* target = nullptr;
    const void* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    std::vector<Uint16> rows; // w x h once known
    bool known = false;
};
CShownRows shown;
const int SHOW_PIECE = 32; // pixels of a row compared at once; the width is a multiple

// Whether what the window's surface holds is known to come from shown.rows.
bool shownrowsvalid(const CSurface20* target) {
    return shown.known && shown.target == target && shown.pixels == target->pixels &&
           shown.w == target->w && shown.h == target->h && shown.pitch == target->pitch;
}

// Whether the window is drawn by SDL2's software renderer (or none), which draws into
// the window's own surface too. A window shown through the graphics card keeps SDL's
// flip: writing its surface as well would mix two ways of showing one window.
bool softwarewindow(const CWindowApi& api, void* window) {
    void* renderer = api.getrenderer(window);
    if (!renderer) return true;
    CRendererInfo20 info = {};
    return api.rendererinfo(renderer, &info) == 0 && info.name &&
           strcmp(info.name, "software") == 0;
}

// The window's surface when the frame can go to it one to one, else null.
CSurface20* directtarget(SDL_Surface* surface, void*& window) {
    const char* asked = getenv("BOPFRAY_PRESENT"); // the player's choice wins
    if (asked && strcmp(asked, "sdl") == 0) return nullptr;
    const CWindowApi& api = windowapi();
    if (!api.found || surface != SDL_GetVideoSurface() || (surface->flags & SDL_OPENGL))
        return nullptr;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel != 2 || SDL_MUSTLOCK(surface) || surface->w % SHOW_PIECE) return nullptr;
    window = api.getwindow();
    if (!window || !softwarewindow(api, window)) return nullptr;
    CSurface20* target = api.getsurface(window);
    if (!target || !target->pixels || !target->format) return nullptr;
    if (target->w != surface->w || target->h != surface->h || target->format->bytesperpixel != 4)
        return nullptr;
    // The table knows the colours of red, green and blue in these places only.
    if (target->format->rmask != 0x00FF0000 || target->format->gmask != 0x0000FF00 ||
        target->format->bmask != 0x000000FF)
        return nullptr;
    if (table.low.empty() || table.amask != target->format->amask) {
        shown.known = false; // converted with other colours
        if (!maketable(table, f, target->format)) return nullptr;
    }
    return target;
}

} // namespace

void showscreen(SDL_Surface* surface) {
    lastdirect = false;
    if (!surface) return;
    void* window = nullptr;
    CSurface20* target = directtarget(surface, window);
    if (!target) {
        SDL_Flip(surface);
        shown.known = false; // the flip drew the window's surface from its own copy
        return;
    }
    if (!shownrowsvalid(target)) {
        shown = CShownRows{target, target->pixels, target->w, target->h, target->pitch, {}, false};
        shown.rows.resize(static_cast<size_t>(target->w) * target->h);
    }
    if (!shown.known) {
        // sdl12-compat holds back an update of part of the screen (the loading line) and
        // shows it at the next SDL_Delay or event poll: that would be over this frame,
        // and for good, as only changes are written from now on. A delay of nothing
        // shows it now.
        SDL_Delay(0);
    }
    const Uint32* low = table.low.data();
    const Uint32* high = table.high.data();
    for (int y = 0; y < surface->h; ++y) {
        const Uint16* in = reinterpret_cast<const Uint16*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        Uint16* was = &shown.rows[static_cast<size_t>(y) * surface->w];
        Uint32* out =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
        // A piece at a time: a moving player or cloud changes a few pieces of a row.
        for (int x = 0; x < surface->w; x += SHOW_PIECE) {
            if (shown.known && std::memcmp(in + x, was + x, sizeof(Uint16) * SHOW_PIECE) == 0)
                continue;
            std::memcpy(was + x, in + x, sizeof(Uint16) * SHOW_PIECE);
            for (int i = x; i < x + SHOW_PIECE; ++i)
                out[i] = low[in[i] & 0xFF] | high[in[i] >> 8];
        }
    }
    shown.known = true;
    windowapi().updatesurface(window);
    lastdirect = true;
}

void forgetshownscreen() {
    shown.known = false;
}

bool showscreendirect() {
    return lastdirect;
}

bool windowframe(std::vector<Uint32>& pixels, int& w, int& h) {
    pixels.clear();
    w = h = 0;
    const CWindowApi& api = windowapi();
    void* window = api.found ? api.getwindow() : nullptr;
    CSurface20* target = window ? api.getsurface(window) : nullptr;
    if (!target || !target->pixels || !target->format || target->format->bytesperpixel != 4)
        return false;
    w = target->w;
    h = target->h;
    pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * w],
                    static_cast<const Uint8*>(target->pixels) +
                        static_cast<size_t>(y) * target->pitch,
                    static_cast<size_t>(w) * 4);
    return true;
}
