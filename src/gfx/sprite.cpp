#include "gfx/sprite.h"

#include "gfx/video.h"
#include "platform/datafile.h"

#include <cstdio>
#include <cstring>

CSprite::CSprite() : surface(nullptr) {
    rect.x = 0;
    rect.y = 0;
    rect.w = 0;
    rect.h = 0;
}

CSprite::~CSprite() {
    free();
}

void CSprite::free() {
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
}

// Shared by both loaders: colorkey is null for a plain image.
static bool loadimage(CSprite& sprite, const char* path, const char* reloadtext,
                      const Uint8* colorkey) {
    printf("loading sprite %s ... ", path);
    if (sprite.surface) {
        printf("%s", reloadtext);
        sprite.free();
        printf("ok ...");
    }

    // A failed open keeps its own reason: SDL would only complain about the null stream.
    SDL_RWops* rw = openimage(path);
    sprite.surface = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!sprite.surface) {
        printf("\n ERROR: Couldn't load %s: %s\n", path, SDL_GetError());
        return false;
    }

    if (colorkey) {
        Uint32 key = SDL_MapRGB(sprite.surface->format, colorkey[0], colorkey[1], colorkey[2]);
        if (SDL_SetColorKey(sprite.surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, key) < 0) {
            printf("\n ERROR: Couldn't set ColorKey + RLE for %s: %s\n", path, SDL_GetError());
            return false;
        }
    }

    SDL_Surface* converted = SDL_DisplayFormat(sprite.surface);
    if (!converted) {
        printf("\n ERROR: couldn't convert %s to display format: %s\n", path, SDL_GetError());
        return false;
    }
    SDL_FreeSurface(sprite.surface);
    sprite.surface = converted;
    sprite.rect.w = static_cast<Uint16>(converted->w);
    sprite.rect.h = static_cast<Uint16>(converted->h);
    printf("done\n");
    return true;
}

bool CSprite::loadcolorkeyed(const char* path, int r, int g, int b) {
    const Uint8 key[3] = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b)};
    return loadimage(*this, path, "sprite already loaded ... deleting ...", key);
}

bool CSprite::load(const char* path) {
    return loadimage(*this, path, "sprite already loaded - deleting ...", nullptr);
}

// An opaque image in the screen's format that lies wholly inside the screen's clip
// rectangle is copied row by row. SDL copies such a blit with stores that bypass the
// cache, so the frame's later drawing and its conversion for the window read the
// screen back from memory; for the full-screen background that is most of a frame.
static bool copyopaque(SDL_Surface* image, SDL_Surface* target, int x, int y) {
    if (!image || (image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA))) return false;
    if (SDL_MUSTLOCK(image) || SDL_MUSTLOCK(target)) return false;
    const SDL_PixelFormat* a = image->format;
    const SDL_PixelFormat* b = target->format;
    if (a->BitsPerPixel != b->BitsPerPixel || a->BytesPerPixel != b->BytesPerPixel ||
        a->Rmask != b->Rmask || a->Gmask != b->Gmask || a->Bmask != b->Bmask ||
        a->Amask != b->Amask || a->BitsPerPixel < 16)
        return false;
    const SDL_Rect& clip = target->clip_rect;
    if (x < clip.x || y < clip.y || x + image->w > clip.x + clip.w ||
        y + image->h > clip.y + clip.h)
        return false;
    size_t rowbytes = static_cast<size_t>(image->w) * a->BytesPerPixel;
    const Uint8* from = static_cast<const Uint8*>(image->pixels);
    Uint8* to = static_cast<Uint8*>(target->pixels) + static_cast<size_t>(y) * target->pitch +
                static_cast<size_t>(x) * b->BytesPerPixel;
    for (int row = 0; row < image->h; ++row, from += image->pitch, to += target->pitch)
        std::memcpy(to, from, rowbytes);
    return true;
}

bool CSprite::draw(int x, int y) {
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    if (!screen) return false; // the video mode was lost: the game is ending
    if (copyopaque(surface, screen, x, y)) {
        rect.w = static_cast<Uint16>(surface->w);
        rect.h = static_cast<Uint16>(surface->h);
        return true;
    }
    if (SDL_BlitSurface(surface, nullptr, screen, &rect) < 0) {
        fprintf(stderr, "BlitSurface error: %s\n", SDL_GetError());
        return false;
    }
    return true;
}
