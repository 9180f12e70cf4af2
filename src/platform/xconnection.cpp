#include "platform/xconnection.h"

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

typedef int (*CXIOErrorHandler)(void* display);
typedef CXIOErrorHandler (*CXSetIOErrorHandler)(CXIOErrorHandler handler);

#define XLIB_SONAME "libX11.so.6" // the Xlib SDL loads for its X11 video driver

static int onxconnectionlost(void*) {
    printf("\n ERROR: the connection to the X server was lost\n");
    fprintf(stderr, "bopfray: the connection to the X server was lost\n");
    fflush(stdout);
    fflush(stderr);
    _exit(1); // Xlib may not be called again, and nothing else needs to run
}

void catchxconnectionloss() {
    // Xlib is SDL's, loaded privately: found through its name, never loaded by us.
    void* xlib = dlopen(XLIB_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    auto sethandler = reinterpret_cast<CXSetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (sethandler) sethandler(onxconnectionlost);
    dlclose(xlib);
}
