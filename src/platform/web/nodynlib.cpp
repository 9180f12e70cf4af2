// The page links everything into one module and has no shared libraries: each lookup
// of one (the X library's error handler, sdl12-compat's SDL 2 window) finds nothing, as
// on a machine without that library, and the game takes its plain path.

#include <dlfcn.h>

extern "C" {

void* dlopen(const char*, int) {
    return nullptr;
}

void* dlsym(void*, const char*) {
    return nullptr;
}

int dlclose(void*) {
    return 0;
}
} // extern "C"
