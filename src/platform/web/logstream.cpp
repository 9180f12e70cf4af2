// The log seam of the page: standard output and error go to the browser's console
// line by line (the page's C library hands each finished line to console.log), which
// never blocks, so neither stream needs guarding.

#include "platform/logstream.h"

#include <cstdarg>
#include <cstdio>

void ensurestdfds() {
    // A page's descriptors 0 to 2 always exist.
}

void startlog() {
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

void guardstderr() {}

void logfatal(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    printf("%s\n", text);
    fprintf(stderr, "bopfray: %s\n", text);
}
