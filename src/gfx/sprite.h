#pragma once
// A drawable image in the screen's pixel format and the rectangle it was last drawn at.

#include <SDL.h>

class CSprite {
  public:
    CSprite();
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void free();
    // Loads a BMP, makes (r, g, b) transparent and converts it to the screen's format.
    bool loadcolorkeyed(const char* path, int r, int g, int b);
    // Loads a BMP and converts it to the screen's format.
    bool load(const char* path);
    // Blits the whole image with its top-left corner at (x, y); rect receives the clipped
    // rectangle.
    bool draw(int x, int y);

    SDL_Surface* surface; // owned; null while the sprite is empty
    SDL_Rect rect;        // where the last draw put the image
};
