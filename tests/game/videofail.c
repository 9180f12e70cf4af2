/* Preloaded into the game: the first video mode (the game's window) opens, every later
   SDL_SetVideoMode fails, as on a display that can no longer give any mode. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE /* RTLD_NEXT */
#endif
#include <SDL.h>
#include <dlfcn.h>

typedef SDL_Surface* (*setvideomode_fn)(int, int, int, Uint32);

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    static int calls; /* SDL_SetVideoMode calls so far */
    if (calls++ == 0) {
        setvideomode_fn real = (setvideomode_fn)dlsym(RTLD_NEXT, "SDL_SetVideoMode");
        return real(width, height, bpp, flags);
    }
    SDL_SetError("no video mode is left on this display");
    return NULL;
}
