// datagen <sourcedir> <outdir>: makes the game's images, fonts, tileset and levels
// from the text sources in <sourcedir> (the repo's data/ folder).

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "figures.h"
#include "fontgen.h"
#include "levelgen.h"
#include "scenery.h"
#include "sources.h"
#include "tiles.h"

static bool makedir(const std::string& path) {
    // mkdir also fails when the directory already exists, so a failure still counts as success if
    // stat finds a directory there; a plain file of that name gives false.
    if (mkdir(path.c_str(), 0755) == 0) return true;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static void save(const CImage& img, const std::string& path) {
    if (!img.savebmp(path)) sourceerror("cannot write " + path);
}

static void writetypes(const std::string& path, const int types[TILE_COUNT]) {
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    for (int i = 0; ok && i < TILE_COUNT; i++) {
        // Written byte by byte, low byte first, so the file is the same whatever the host's byte
        // order.
        unsigned char b[4] = {(unsigned char)types[i], 0, 0, 0}; // types are 0..2
        ok = fwrite(b, 1, 4, f) == 4;
    }
    // Buffered data may reach the disk only at fclose, so its failure counts as a failed write.
    if (f && fclose(f) != 0) ok = false;
    if (!ok) sourceerror("cannot write " + path);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: datagen <sourcedir> <outdir>\n");
        return 2;
    }
    std::string in = argv[1], out = argv[2];
    CSources src;
    if (!loadsources(in, src)) return 1;
    // Parents come before children because mkdir makes one level at a time; the empty entry is the
    // output directory itself.
    for (const char* d :
         {"", "/gfx", "/gfx/fonts", "/gfx/m1", "/gfx/m2", "/gfx/m3", "/gfx/m4", "/maps"})
        if (!makedir(out + d)) {
            fprintf(stderr, "datagen: cannot create %s%s\n", out.c_str(), d);
            return 1;
        }
    // The results are ignored because both report failures through sourceerror, and the exit code
    // comes from sourcesfailed at the end.
    makefonts(src, out);
    makeposes(src, out);
    save(makelogo(src, "Bopfray"), out + "/gfx/menu_bfy.bmp");
    save(makesplash(src), out + "/gfx/splash.bmp");
    save(makecloud(src, 100, 40, 7), out + "/gfx/cloud1.bmp");
    save(makecloud(src, 64, 28, 19), out + "/gfx/cloud2.bmp");
    save(makechicken(src), out + "/gfx/chicken.bmp");
    save(makebackground(src), out + "/gfx/bg.bmp");
    save(makeemptyslot(src), out + "/gfx/menu_bopfray.bmp");
    save(makecpuslot(src), out + "/gfx/menu_cpu.bmp");
    // Uninitialised until maketileset receives it, so that call must stay ahead of writetypes and
    // buildlevel.
    int types[TILE_COUNT];
    save(maketileset(src, types), out + "/gfx/tileset.bmp");
    writetypes(out + "/maps/tileset.tls", types);
    for (const auto& level : src.maps) {
        std::vector<int> cells;
        // A level that fails to build is not written, and the loop goes on to the next one.
        if (buildlevel(src, level.first, level.second, types, cells) &&
            !writelevel(out + "/maps/" + level.first + ".map", cells))
            sourceerror("cannot write level " + level.first);
    }
    return sourcesfailed() ? 1 : 0;
}
