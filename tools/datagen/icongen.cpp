// icongen <sourcedir> <outdir>: makes the desktop icon, slot 1's standing critter, as
// <outdir>/<size>x<size>/apps/bopfray.png at 32, 64, 128 and 256 pixels (the freedesktop
// icon theme layout), from the same drawing as the game's own pose image.

#include "pngfile.h"
#include "sources.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

// The pose drawings are this many pixels square; every icon size is a whole multiple.
#define ICON_ART_SIZE 32

static bool makedirs(const std::string& path) {
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        struct stat st;
        if (mkdir(part.c_str(), 0755) != 0 &&
            !(stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return false;
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: icongen <sourcedir> <outdir>\n");
        return 2;
    }
    CSources src;
    if (!loadsources(argv[1], src)) return 1;
    if (src.slots.empty()) {
        fprintf(stderr, "icongen: the palette has no slot colours\n");
        return 1;
    }
    CImage art = renderdrawing(drawing(src, "standing"), src, &src.slots[0]);
    if (art.width() != ICON_ART_SIZE || art.height() != ICON_ART_SIZE) {
        fprintf(stderr, "icongen: the standing drawing is not %dx%d\n", ICON_ART_SIZE,
                ICON_ART_SIZE);
        return 1;
    }
    for (int size : {32, 64, 128, 256}) {
        std::string dir = std::string(argv[2]) + "/" + std::to_string(size) + "x" +
                          std::to_string(size) + "/apps";
        if (!makedirs(dir) || !savepng(art, size / ICON_ART_SIZE, dir + "/bopfray.png")) {
            fprintf(stderr, "icongen: cannot write %s/bopfray.png\n", dir.c_str());
            return 1;
        }
    }
    return sourcesfailed() ? 1 : 0;
}
