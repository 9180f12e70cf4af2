// The log seam of the page: standard output and error go to the browser's console
// line by line (the page's C library hands each finished line to console.log), which
// never blocks, so neither stream needs guarding.

#include "platform/logstream.h"

#include <cstdio>

void ensurestdfds() {
    // A page's descriptors 0 to 2 always exist.
}

void startlog() {
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

void guardstderr() {}
