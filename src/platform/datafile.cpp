#include "platform/datafile.h"

#include "platform/bytes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int opendatafd(const char* path, char* why, size_t whysize) {
    snprintf(why, whysize, "%s", "");
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) snprintf(why, whysize, "%s", strerror(errno));
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        snprintf(why, whysize, "%s", "not a regular file");
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* opendatafile(const char* path, char* why, size_t whysize) {
    int fd = opendatafd(path, why, whysize);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        snprintf(why, whysize, "%s", strerror(errno));
        close(fd);
    }
    return file;
}

#define BMP_HEADERBYTES 30 // file header and the info header up to its bit depth
#define BMP_COREHEADER 12  // info header size of the oldest BMPs, with 16-bit sizes
#define BMP_COREBYTES 26   // file header and the whole core header

// Checks the size a BMP header claims. True when it is within the limits or cannot be
// read (SDL then refuses the file itself); false with the reason in why.
static bool imagesizeok(const unsigned char* h, size_t length, char* why, size_t whysize) {
    if (length < BMP_COREBYTES || h[0] != 'B' || h[1] != 'M') return true;
    int64_t width, height;
    uint32_t bits;
    if (getle(h + 14, 4) == BMP_COREHEADER) {
        width = static_cast<int64_t>(getle(h + 18, 2));
        height = static_cast<int64_t>(getle(h + 20, 2));
        bits = static_cast<uint32_t>(getle(h + 24, 2));
    } else {
        if (length < BMP_HEADERBYTES) return true;
        width = static_cast<int32_t>(getle(h + 18, 4));
        height = static_cast<int32_t>(getle(h + 22, 4)); // negative: rows run top-down
        bits = static_cast<uint32_t>(getle(h + 28, 2));
    }
    if (height < 0) height = -height;
    int64_t bytesperpixel = bits > 8 ? (bits + 7) / 8 : 1; // SDL widens 1 and 4 bits to 8
    if (width <= IMAGE_MAXSIDE && height <= IMAGE_MAXSIDE &&
        width * height * bytesperpixel <= IMAGE_MAXBYTES)
        return true;
    snprintf(why, whysize,
             "image of %lldx%lld pixels at %u bits is over the limit of %dx%d, %ld MiB",
             static_cast<long long>(width), static_cast<long long>(height), bits, IMAGE_MAXSIDE,
             IMAGE_MAXSIDE, IMAGE_MAXBYTES >> 20);
    return false;
}

SDL_RWops* openimage(const char* path) {
    char why[DATAFILE_WHYSIZE];
    FILE* file = opendatafile(path, why, sizeof why);
    if (!file) {
        // A missing file reads as SDL's own message for it.
        SDL_SetError("Couldn't open %s%s%s", path, *why ? ": " : "", why);
        return nullptr;
    }
    unsigned char header[BMP_HEADERBYTES];
    size_t length = fread(header, 1, sizeof header, file);
    if (!imagesizeok(header, length, why, sizeof why) || fseek(file, 0, SEEK_SET) != 0) {
        SDL_SetError("%s", *why ? why : "cannot seek back to the image's start");
        fclose(file);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFP(file, 1);
    if (!rw) fclose(file);
    return rw;
}
