#include "gfx/windowicon.h"

#include "platform/datafile.h"

#include <SDL.h>

void setwindowicon(const char* path) {
    SDL_Surface* icon = SDL_LoadBMP_RW(openimage(path), 1);
    if (!icon) return;
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, 255, 0, 255));
    SDL_WM_SetIcon(icon, nullptr); // the video layer keeps its own copy
    SDL_FreeSurface(icon);
}
