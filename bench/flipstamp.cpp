// Preloaded into the game by the whole-game benchmarks: writes the monotonic time of
// every SDL_Flip, SDL_UpdateRect and SDL2 SDL_UpdateWindowSurface call (the game's own
// way of showing a frame straight in the window) (8-byte nanoseconds, then a 1-byte kind) to
// the file named by BOPFRAY_FLIPLOG, so frame pacing and screen updates can be
// measured from outside without touching the game.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int logfd = -2; // -2 until opened, -1 when no log was asked for

void stamp(char kind) {
    if (logfd == -2) {
        const char* path = getenv("BOPFRAY_FLIPLOG");
        logfd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    }
    if (logfd < 0) return;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned char record[9];
    uint64_t ns =
        static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
    memcpy(record, &ns, 8);
    record[8] = static_cast<unsigned char>(kind);
    if (write(logfd, record, sizeof record) != sizeof record) logfd = -1;
}

} // namespace

extern "C" int SDL_Flip(SDL_Surface* surface) {
    static auto real = reinterpret_cast<int (*)(SDL_Surface*)>(dlsym(RTLD_NEXT, "SDL_Flip"));
    stamp('F');
    return real(surface);
}

extern "C" void SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static auto real = reinterpret_cast<void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32)>(
        dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    stamp('U');
    real(surface, x, y, w, h);
}

// SDL2 is loaded by sdl12-compat on its own, so the real function is looked up there.
extern "C" int SDL_UpdateWindowSurface(void* window) {
    static auto real = [] {
        void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        return reinterpret_cast<int (*)(void*)>(sdl2 ? dlsym(sdl2, "SDL_UpdateWindowSurface")
                                                     : nullptr);
    }();
    stamp('W');
    return real ? real(window) : -1;
}
