#include "fuzzsupport.h"

#include "gfx/video.h"
#include "level/map.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

static std::string folder; // the private folder, made by the first fuzzfile call

static void removefolder() {
    if (folder.empty()) return;
    // Only the few names the targets use live here; remove them, then the folder.
    for (const char* name :
         {"level.map", "tileset.tls", "tileset.bmp", "sprite.bmp", "sample.mp3", "types.tls"})
        unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

static const std::string& privatefolder() {
    if (folder.empty()) {
        char name[64];
        snprintf(name, sizeof name, "/tmp/bopfray-fuzz-%d", static_cast<int>(getpid()));
        folder = name;
        mkdir(folder.c_str(), 0700);
        atexit(removefolder);
    }
    return folder;
}

void fuzzvideo() {
    if (screen) return;
    if (!getenv("BOPFRAY_FUZZ_LOG")) {
        // Every load logs a line; at thousands of runs a second that is only noise.
        if (!freopen("/dev/null", "w", stdout)) abort();
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!initvideo(SCREEN_WIDTH, SCREEN_HEIGHT, false)) abort();
    // No X here, so SDL may be shut down at exit. screen keeps pointing at the surface
    // sdl12-compat never frees, which the leak check would otherwise report.
    atexit(SDL_Quit);
}

std::string fuzzfile(const char* name, const uint8_t* data, size_t size) {
    std::string path = privatefolder() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    if (fclose(f) != 0) abort();
    return path;
}

std::string fuzzmissing(const char* name) {
    return privatefolder() + "/missing-" + name;
}

static int64_t readle(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = v << 8 | p[i];
    return v;
}

bool fuzzbmpfits(const uint8_t* data, size_t size) {
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return true;
    // SDL reads the sizes of an OS/2 core header (12 bytes) as unsigned 16-bit
    // values, those of every later header as signed 32-bit ones; a file cut short
    // after the sizes still gets them allocated.
    bool core = readle(data + 14, 4) == 12;
    if (size < (core ? 22u : 26u)) return true;
    int64_t w = core ? readle(data + 18, 2) : static_cast<int32_t>(readle(data + 18, 4));
    int64_t h = core ? readle(data + 20, 2) : static_cast<int32_t>(readle(data + 22, 4));
    if (w < 0) w = -w;
    if (h < 0) h = -h;
    return w * h <= FUZZ_MAXPIXELS;
}

SDL_Surface* fuzzcanvas() {
    const SDL_PixelFormat* f = screen->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, f->BitsPerPixel,
                                f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

volatile int32_t fuzzsink; // written by the targets, never read

void fuzztouchmap(SDL_Surface* canvas) {
    uint32_t sum = 0; // types are any 32-bit values: the sum may wrap
    for (int c = 0; c < MAP_COLUMNS; c++)
        for (int r = 0; r < MAP_ROWS; r++)
            sum += static_cast<uint32_t>(map.tiletype(c, r));
    map.drawmap(canvas);
    fuzzsink = static_cast<int32_t>(sum);
}
