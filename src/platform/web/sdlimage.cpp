// The page's SDL streams over stdio files and its BMP reader: the same images load as
// natively (uncompressed BMPs of 8, 24 or 32 bits, as our generator writes 24).

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int stdioseek(SDL_RWops* rw, int offset, int whence) {
    FILE* fp = rw->hidden.stdio.fp;
    if (fseek(fp, offset, whence) != 0) {
        SDL_SetError("Error seeking in datastream");
        return -1;
    }
    // The new position is the result, which SDL_RWtell relies on: it is a seek by 0 from the
    // current place.
    return static_cast<int>(ftell(fp));
}

int stdioread(SDL_RWops* rw, void* ptr, int size, int maxnum) {
    if (size <= 0 || maxnum <= 0) return 0;
    // Counts whole items, not bytes, so an item cut off by the end of the file is not counted.
    return static_cast<int>(
        fread(ptr, static_cast<size_t>(size), static_cast<size_t>(maxnum), rw->hidden.stdio.fp));
}

int stdiowrite(SDL_RWops* rw, const void* ptr, int size, int num) {
    if (size <= 0 || num <= 0) return 0;
    return static_cast<int>(
        fwrite(ptr, static_cast<size_t>(size), static_cast<size_t>(num), rw->hidden.stdio.fp));
}

int stdioclose(SDL_RWops* rw) {
    // Without autoclose the file stays open for its owner; rw itself is freed either way and must
    // not be used again.
    if (rw->hidden.stdio.autoclose) fclose(rw->hidden.stdio.fp);
    SDL_FreeRW(rw);
    return 0;
}

Uint32 le16(const Uint8* p) {
    return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8;
}

Uint32 le32(const Uint8* p) {
    // The low half comes first: bytes 36 04 00 00 (hex) give 0x0436, which is 1078.
    return le16(p) | le16(p + 2) << 16;
}

// Reads exactly size bytes; false at a short read.
bool readall(SDL_RWops* rw, void* to, int size) {
    // Asks for one item of size bytes, so a partial read gives 0 items. Size 0 passes without a
    // read, since stdioread would return 0 for it.
    return size == 0 || SDL_RWread(rw, to, size, 1) == 1;
}

// Checks the headers before making the surface, then fills the palette and the rows; a failure
// after that frees the surface. The stream is left open for SDL_LoadBMP_RW to deal with.
SDL_Surface* loadbmp(SDL_RWops* rw) {
    Uint8 head[54];
    // The file's offsets count from here, so an image may begin partway through a stream.
    const int start = SDL_RWtell(rw);
    // The 14-byte file header and the info header's size field, which is checked before the other
    // 36 bytes are read.
    if (!readall(rw, head, 18) || head[0] != 'B' || head[1] != 'M') {
        SDL_SetError("File is not a Windows BMP file");
        return nullptr;
    }
    const Uint32 offbits = le32(head + 10), infosize = le32(head + 14);
    if (infosize < 40 || !readall(rw, head + 18, 36)) {
        SDL_SetError("Unsupported BMP header");
        return nullptr;
    }
    const int width = static_cast<Sint32>(le32(head + 18));
    int height = static_cast<Sint32>(le32(head + 22));
    const int bits = static_cast<int>(le16(head + 28));
    const Uint32 compression = le32(head + 30);
    Uint32 colours = le32(head + 46);
    const bool topdown = height < 0;
    // A negative height marks rows stored top first; the surface needs the positive count.
    if (topdown) height = -height;
    if (compression != 0 || (bits != 8 && bits != 24 && bits != 32) || width <= 0 || height <= 0) {
        SDL_SetError("Unsupported BMP: %d bits, compression %u", bits, compression);
        return nullptr;
    }
    SDL_Surface* s = bits == 8 ? SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8, 0, 0, 0, 0)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bits,
                                                      0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (!s) return nullptr;
    if (bits == 8) {
        // Zero stands for the full palette, and 256 is as many as an 8-bit surface holds.
        if (colours == 0 || colours > 256) colours = 256;
        // The palette follows the info header, which may be longer than the 40 bytes read so far.
        if (SDL_RWseek(rw, start + 14 + static_cast<int>(infosize), RW_SEEK_SET) < 0) {
            SDL_FreeSurface(s);
            return nullptr;
        }
        std::vector<Uint8> table(colours * 4);
        if (!readall(rw, table.data(), static_cast<int>(table.size()))) {
            SDL_FreeSurface(s);
            SDL_SetError("Error reading from datastream");
            return nullptr;
        }
        for (Uint32 i = 0; i < colours; ++i) {
            s->format->palette->colors[i].b = table[4 * i];
            s->format->palette->colors[i].g = table[4 * i + 1];
            s->format->palette->colors[i].r = table[4 * i + 2];
        }
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
    // as 16.
    const int rowbytes = (width * bits / 8 + 3) & ~3;
    std::vector<Uint8> row(static_cast<size_t>(rowbytes));
    if (SDL_RWseek(rw, start + static_cast<int>(offbits), RW_SEEK_SET) < 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    for (int i = 0; i < height; ++i) {
        if (!readall(rw, row.data(), rowbytes)) {
            SDL_FreeSurface(s);
            SDL_SetError("Error reading from datastream");
            return nullptr;
        }
        // Bottom-up files start with the lowest row: at height 3, the first row read goes to y 2.
        const int y = topdown ? i : height - 1 - i;
        // Leaves the padding behind and steps by pitch, as the surface's rows may be padded
        // differently.
        memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, row.data(),
               static_cast<size_t>(width) * (bits / 8));
    }
    return s;
}

} // namespace

extern "C" {

SDL_RWops* SDL_AllocRW() {
    SDL_RWops* rw = static_cast<SDL_RWops*>(calloc(1, sizeof(SDL_RWops)));
    if (!rw) SDL_SetError("Out of memory");
    return rw;
}

void SDL_FreeRW(SDL_RWops* rw) {
    free(rw);
}

SDL_RWops* SDL_RWFromFP(FILE* fp, int autoclose) {
    if (!fp) return nullptr;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->seek = stdioseek;
    rw->read = stdioread;
    rw->write = stdiowrite;
    rw->close = stdioclose;
    rw->hidden.stdio.fp = fp;
    rw->hidden.stdio.autoclose = autoclose;
    return rw;
}

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    FILE* fp = file && mode ? fopen(file, mode) : nullptr;
    if (!fp) {
        SDL_SetError("Couldn't open %s", file ? file : "(null)");
        return nullptr;
    }
    return SDL_RWFromFP(fp, 1);
}

SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* rw, int freesrc) {
    if (!rw) {
        SDL_SetError("Passed a NULL data source");
        return nullptr;
    }
    SDL_Surface* s = loadbmp(rw);
    // Happens after a failed load too, so with freesrc set the caller must not touch rw again.
    if (freesrc) SDL_RWclose(rw);
    return s;
}

} // extern "C"
