// Makes one of the game's music tracks from its score: musicgen SCORE OUTPUT.ogg
// The score is synthesized, set to the music's level under the effects, and encoded as
// Ogg Vorbis; the same score always gives the same bytes.
#include "musictrack.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: musicgen SCORE OUTPUT.ogg\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "musicgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<unsigned char> ogg;
    std::string error;
    if (!maketrack(text.str(), ogg, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "musicgen: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(ogg.data(), 1, ogg.size(), out) == ogg.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "musicgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
