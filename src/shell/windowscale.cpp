#include "shell/windowscale.h"

#include "platform/mixerlib.h"

#include <cstdio>
#include <cstdlib>

static int askedscale = 0; // the --scale factor setwindowscale set, 0 when it set none

void setwindowscale(int scale) {
    askedscale = 0;
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    if (scale >= 1 && scale <= 4 && !getenv("SDL12COMPAT_WINDOW_SCALING")) {
        char factor[2] = {(char)('0' + scale), '\0'};
        setenv("SDL12COMPAT_WINDOW_SCALING", factor, 1);
        askedscale = scale;
    }
}

int fittingscale(int scale, int framewidth, int frameheight, int desktopwidth, int desktopheight) {
    if (desktopwidth <= 0 || desktopheight <= 0) return scale; // a size nobody knows
    while (scale > 1 && (framewidth * scale > desktopwidth || frameheight * scale > desktopheight))
        scale--;
    return scale;
}

void fitwindowscale(int framewidth, int frameheight, int desktopwidth, int desktopheight) {
    if (!askedscale) return;
    const int fits = fittingscale(askedscale, framewidth, frameheight, desktopwidth, desktopheight);
    if (fits == askedscale) return;
    printf("video: --scale %d does not fit the %dx%d desktop, using %d\n", askedscale, desktopwidth,
           desktopheight, fits);
    char factor[2] = {(char)('0' + fits), '\0'};
    // The mixer's loading thread reads the environment as its libraries start: it must
    // be done before the environment changes under it.
    mixerlib();
    setenv("SDL12COMPAT_WINDOW_SCALING", factor, 1);
    askedscale = fits;
}
