#pragma once
// What every fuzz target shares: a quiet log, the dummy-driver screen, a private
// folder for loaders that only take a path, and a guard against giant BMP headers.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Largest image (pixels) a target hands to SDL: SDL allocates and clears the whole
// surface a header claims before it reads a row, which only measures SDL's allocator.
#define FUZZ_MAXPIXELS (1 << 22)

// Silences the game's log (unless BOPFRAY_FUZZ_LOG is set) and opens the 640x480
// 16-bit screen on the dummy video driver. Safe to call more than once.
void fuzzvideo();

// Writes the bytes to a file of the given name in /tmp/bopfray-fuzz-<pid>/, which is
// removed at exit, and returns its path.
std::string fuzzfile(const char* name, const uint8_t* data, size_t size);
// The path of a file in that folder that never exists.
std::string fuzzmissing(const char* name);

// False when the bytes are a BMP whose header claims more than FUZZ_MAXPIXELS pixels.
bool fuzzbmpfits(const uint8_t* data, size_t size);

// A 640x480 surface in the screen's format, owned by the caller.
SDL_Surface* fuzzcanvas();

// Results of lookups are stored here so that the compiler keeps the lookups.
extern volatile int32_t fuzzsink;

// Looks up every cell of the level and draws it onto canvas, so that a bad tile
// index or type shows as a read outside the tables.
void fuzztouchmap(SDL_Surface* canvas);
