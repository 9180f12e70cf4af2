/*
 * Gives the unit tests a screen without a window, temporary folders, captured output and surfaces
 * whose pixels can be read back. The drivers are chosen during static initialisation, ahead of the
 * SDL_Init() in testvideo(). The two folder classes do their work in the constructor and undo it
 * in the destructor, so a test that returns early still cleans up.
 */
#include "support/testsupport.h"

#include "gfx/video.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Every unit test runs on SDL's dummy video and audio drivers, also when a test program is
// started by hand; a driver already chosen in the environment is kept.
static const bool dummydrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// Repeated calls reuse the same screen. A failed assertion leaves only this function, so the
// caller carries on with the test marked as failed.
void testvideo() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_Init(SDL_INIT_VIDEO);
    if (!screen) screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
}

CTempDir::CTempDir() {
    // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/bopfray-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir = made ? made : "";
}

CTempDir::~CTempDir() {
    // With an error code, remove_all() reports a failed removal there and does not throw out of
    // the destructor.
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

void CTempDir::write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = file(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CWorkDir::CWorkDir(const std::string& dir) {
    previous = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
}

CWorkDir::~CWorkDir() {
    std::filesystem::current_path(previous);
}

std::string capturelog(const std::function<void()>& fn) {
    // Text still buffered from before would otherwise land in the capture; the second flush brings
    // in what fn left in the buffer.
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

SDL_Surface* makesurface(int w, int h, int bpp, Uint8 r, Uint8 g, Uint8 b) {
    Uint32 rm = 0, gm = 0, bm = 0;
    // 16 bits are split 5-6-5, while 24 and 32 bits share 8-8-8 masks. Other depths leave the
    // masks at 0 for SDL to decide.
    switch (bpp) {
    case 16:
        rm = 0xF800;
        gm = 0x07E0;
        bm = 0x001F;
        break;
    case 24:
    case 32:
        rm = 0xFF0000;
        gm = 0x00FF00;
        bm = 0x0000FF;
        break;
    default:
        break;
    }
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp, rm, gm, bm, 0);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

void readrgb(SDL_Surface* s, int x, int y, Uint8& r, Uint8& g, Uint8& b) {
    SDL_LockSurface(s);
    // pitch counts bytes and may include padding, so the row is found on a byte pointer before the
    // cast to the pixel size.
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 v = 0;
    switch (s->format->BytesPerPixel) {
    case 1:
        v = row[x];
        break;
    case 2:
        v = reinterpret_cast<const Uint16*>(row)[x];
        break;
    case 3:
        v = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
        break;
    default:
        v = reinterpret_cast<const Uint32*>(row)[x];
        break;
    }
    SDL_UnlockSurface(s);
    SDL_GetRGB(v, s->format, &r, &g, &b);
}
