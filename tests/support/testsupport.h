#pragma once
// Shared helpers of the unit tests.

#include <SDL.h>
#include <functional>
#include <string>

// Opens the 640x480 16-bit screen once (dummy video driver) and sets the game's screen.
void testvideo();

// A fresh temporary folder, removed with everything in it when the object goes.
class CTempDir {
  public:
    CTempDir();
    ~CTempDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& relative) const { return dir + "/" + relative; }
    // Writes bytes to a file below the folder, creating its folders.
    void write(const std::string& relative, const std::string& bytes) const;

  private:
    std::string dir;
};

// Runs the game's code in another working directory for the lifetime of the object.
class CWorkDir {
  public:
    explicit CWorkDir(const std::string& dir);
    ~CWorkDir();

  private:
    std::string previous;
};

// What fn printed on standard output.
std::string capturelog(const std::function<void()>& fn);

// Reads a whole file; empty when missing.
std::string readfile(const std::string& path);

// A surface of the given size and depth filled with (r, g, b); caller frees it.
SDL_Surface* makesurface(int w, int h, int bpp, Uint8 r, Uint8 g, Uint8 b);
// The pixel at (x, y) of a surface as RGB.
void readrgb(SDL_Surface* s, int x, int y, Uint8& r, Uint8& g, Uint8& b);
