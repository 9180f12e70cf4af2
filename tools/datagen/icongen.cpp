// icongen <sourcedir> <outdir> <size>...: makes the desktop icon, slot 1's standing
// critter, as <outdir>/<size>x<size>/apps/bopfray.png at each size in pixels (the
// freedesktop icon theme layout), from the same drawing as the game's own pose image.

#include "pngfile.h"
#include "sources.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

// The pose drawings are this many pixels square. Icons of a whole multiple keep sharp
// pixels; the others (16, 24, 48) blend where a pixel of the drawing falls across two.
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
    if (argc < 4) {
        fprintf(stderr, "usage: icongen <sourcedir> <outdir> <size>...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 3; i < argc; i++) {
        char* end = nullptr;
        long size = strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 1 || size > 1024) {
            fprintf(stderr, "icongen: not an icon size: %s\n", argv[i]);
            return 2;
        }
        sizes.push_back((int)size);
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
    for (int size : sizes) {
        std::string dir = std::string(argv[2]) + "/" + std::to_string(size) + "x" +
                          std::to_string(size) + "/apps";
        if (!makedirs(dir) || !savepng(art, size, size, dir + "/bopfray.png")) {
            fprintf(stderr, "icongen: cannot write %s/bopfray.png\n", dir.c_str());
            return 1;
        }
    }
    return sourcesfailed() ? 1 : 0;
}
