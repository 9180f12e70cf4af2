#pragma once
// Reading the generated data directory in the tests.

#include <SDL.h>
#include <string>
#include <vector>

// A data file below BOPFRAY_DATA_DIR as a 32-bit RGB surface (null when it does not load).
SDL_Surface* loaddataimage(const std::string& relative);
Uint32 pixelat(SDL_Surface* s, int x, int y);
Uint32 rgbvalue(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b);
// The signed 32-bit little-endian values of a file's bytes.
std::vector<int> int32values(const std::string& bytes);
// Names of the files with the suffix in a folder, sorted.
std::vector<std::string> filesin(const std::string& dir, const std::string& suffix);
