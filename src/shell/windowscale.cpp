#include "shell/windowscale.h"

#include <cstdio>
#include <cstdlib>

void setwindowscale(int scale) {
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    if (scale >= 1 && scale <= 4) {
        char factor[2] = {(char)('0' + scale), '\0'};
        setenv("SDL12COMPAT_WINDOW_SCALING", factor, 0);
    }
}
